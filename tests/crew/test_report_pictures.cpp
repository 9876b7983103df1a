// docs/report.md shows one page of each kind of the report: the script that
// makes its pictures runs, gives every kind, and the page shows each.
#include <cairo.h>
#include <gtest/gtest.h>

#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(report_pictures, the_docs_script_makes_one_page_of_each_kind_and_the_docs_show_them) {
  const auto dir = crew_test::scratch_dir("report_pictures");
  const fs::path root(HOKUVA_SOURCE_DIR);
  auto run = test_support::run_program("sh", {(root / "docs/images/make_report_pictures.sh").string(),
                                              HOKUVA_BIN_DIR, (dir / "pictures").string()},
                                       dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = test_support::read_file(root / "docs/report.md");
  for (const char* kind : {"cover", "cue-sheet", "loading", "racks", "inventory", "timeline", "site-map", "warnings"}) {
    const std::string name = std::string(kind) + ".png";
    cairo_surface_t* made = cairo_image_surface_create_from_png((dir / "pictures" / name).c_str());
    ASSERT_EQ(cairo_surface_status(made), CAIRO_STATUS_SUCCESS) << name;
    // A4 landscape at 60 dpi.
    EXPECT_EQ(cairo_image_surface_get_width(made), 702) << name;
    EXPECT_EQ(cairo_image_surface_get_height(made), 496) << name;
    cairo_surface_destroy(made);
    EXPECT_TRUE(fs::exists(root / "docs/images/report" / name)) << name << " is committed";
    EXPECT_NE(page.find("(images/report/" + name + ")"), std::string::npos) << name << " is shown";
  }
}

}  // namespace
