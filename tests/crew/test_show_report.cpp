// The report read by real PDF tools: pdftotext finds every cue's effect and
// every warning, pdftoppm's pictures of the pages match the committed ones.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hokuva/crew/show_report.h"
#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

using namespace hokuva;
namespace fs = std::filesystem;

// Writes the report as a PDF and reads it back with pdftotext for its words and pdftoppm for its
// looks. Text checks pass both sides through squeeze, which drops spaces, newlines and page
// breaks, because pdftotext pads columns and wraps lines in ways the plan does not know. Picture
// checks load pages and committed images with read_png into picture_t and compare them pixel by
// pixel with some tolerance. Both external programs must be installed for these tests to run.
std::string squeeze(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

TEST(show_report, text_holds_every_effect_and_warning) {
  const auto dir = crew_test::scratch_dir("report_text");
  const crew_plan_t plan = crew_test::sample_plan();
  ASSERT_TRUE(write_show_report(plan, (dir / "report.pdf").string()));
  auto run = test_support::run_program("pdftotext", {"-layout", (dir / "report.pdf").string(), "-"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = squeeze(run.out);
  for (const crew_cue_t& cue : plan.m_cues) EXPECT_NE(text.find(squeeze(cue.m_effect)), std::string::npos) << cue.m_effect;
  for (const crew_warning_t& w : plan.m_warnings) EXPECT_NE(text.find(squeeze(w.m_text)), std::string::npos) << w.m_text;
  for (const char* part : {"HarbourNight", "Productlist", "Rackcharts", "PositionB1", "Timeline", "Safetyplan"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Only the willow is closer to the audience than its radius, in the compiler's words.
  EXPECT_NE(text.find(squeeze("16:0: warning: position 'F1' is 110.0 m from the audience, closer than the 126.0 m "
                              "safety distance of a 150 mm willow")),
            std::string::npos);
  EXPECT_EQ(text.find("14:0:warning:position"), std::string::npos);
}

TEST(show_report, the_same_plan_gives_the_same_file) {
  const auto dir = crew_test::scratch_dir("report_same");
  ASSERT_TRUE(write_show_report(crew_test::sample_plan(), (dir / "a.pdf").string()));
  ASSERT_TRUE(write_show_report(crew_test::sample_plan(), (dir / "b.pdf").string()));
  const std::string a = test_support::read_file(dir / "a.pdf");
  // Two empty reads would also be equal, so one side is checked for content first. Equal bytes
  // mean the report can hold no creation time or other value that changes between runs.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, test_support::read_file(dir / "b.pdf"));
}

TEST(show_report, check_errors_are_listed_with_the_warnings) {
  const auto dir = crew_test::scratch_dir("report_errors");
  crew_plan_t plan = crew_test::sample_plan();
  plan.m_cues[0].m_prefire = 4;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(write_show_report(plan, (dir / "report.pdf").string()));
  testing::internal::GetCapturedStderr();
  auto run = test_support::run_program("pdftotext", {(dir / "report.pdf").string(), "-"}, dir);
  EXPECT_NE(squeeze(run.out).find("12:0:ignitionat-1.00s"), std::string::npos) << run.out;
}

// Rows are packed without padding: pixel x, y is at y * m_width + x.
struct picture_t {
  int m_width = 0, m_height = 0;
  std::vector<uint32_t> m_pixels;
};

// Returns false and leaves picture as it was when the file cannot be loaded. Cairo then hands back
// an error surface instead of null, so the status has to be asked for, and destroying the surface
// is right in both cases.
bool read_png(const fs::path& path, picture_t& picture) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    // Cairo asks for a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    picture.m_width = cairo_image_surface_get_width(surface);
    picture.m_height = cairo_image_surface_get_height(surface);
    // A row in memory may be longer than width * 4 bytes, so rows are copied one at a time.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.m_pixels.resize(size_t(picture.m_width) * picture.m_height);
    for (int y = 0; y < picture.m_height; ++y)
      std::memcpy(&picture.m_pixels[size_t(y) * picture.m_width], data + size_t(y) * stride, picture.m_width * 4);
  }
  cairo_surface_destroy(surface);
  return ok;
}

TEST(show_report, pages_match_the_golden_pictures) {
  const auto dir = crew_test::scratch_dir("report_pages");
  ASSERT_TRUE(write_show_report(crew_test::sample_plan(), (dir / "report.pdf").string()));
  auto run = test_support::run_program("pdftoppm", {"-r", "40", "-png", (dir / "report.pdf").string(),
                                                    (dir / "page").string()}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  // Cover, cue sheet, three loading pages, two of racks, two of inventory,
  // timeline, site map, warnings.
  ASSERT_EQ(pages.size(), 12u);
  for (size_t i = 0; i < pages.size(); ++i) {
    const fs::path golden = crew_test::source_path("golden/harbour_page" + std::to_string(i + 1) + ".png");
    if (crew_test::updating_expected()) fs::copy_file(pages[i], golden, fs::copy_options::overwrite_existing);
    picture_t got, want;
    ASSERT_TRUE(read_png(pages[i], got)) << pages[i];
    ASSERT_TRUE(read_png(golden, want)) << golden;
    ASSERT_EQ(got.m_width, want.m_width);
    ASSERT_EQ(got.m_height, want.m_height);
    // Font rasterisers may move an edge by a pixel: a few pixels may differ
    // much, the rest within a small step per channel.
    size_t far = 0;
    for (size_t p = 0; p < got.m_pixels.size(); ++p) {
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        const int a = (got.m_pixels[p] >> shift) & 0xff, b = (want.m_pixels[p] >> shift) & 0xff;
        worst = std::max(worst, std::abs(a - b));
      }
      if (worst > 24) ++far;
    }
    EXPECT_LE(far, got.m_pixels.size() / 1000) << "page " << i + 1 << ": " << far << " pixels differ";
  }
}

}  // namespace

namespace {

// The time axis keeps to a dozen ticks or so however long the plan says the
// show is: a duration of 10^12 s once drew ticks until memory ran out.
TEST(show_report, a_huge_duration_draws_a_bounded_time_axis) {
  const auto dir = crew_test::scratch_dir("report_huge");
  crew_plan_t plan = crew_test::sample_plan();
  plan.m_show.m_duration_s = 1e12;
  ASSERT_TRUE(write_show_report(plan, (dir / "report.pdf").string()));
  auto run = test_support::run_program("pdftotext", {(dir / "report.pdf").string(), "-"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Timeline"), std::string::npos);
}

}  // namespace
