// A classic still equals, pixel for pixel, what the viewer window shows at
// the same show time.
#include "hokuva/viewer/clock.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "render_tool_support.h"
#include "viewer_fixture.h"

namespace {

using namespace render_tool_test;

struct show_case_t {
  const char* name;
  // null: the viewer's own built-in show, started without arguments
  void (*build)(std::vector<hokuva::firework_t>&);
};

// Cases print as their names.
void PrintTo(const show_case_t& c, std::ostream* os) { *os << c.name; }

class StillAgainstViewer : public viewer_test::Viewer, public ::testing::WithParamInterface<show_case_t> {};

TEST_P(StillAgainstViewer, TheClassicPictureEqualsTheViewerWindowAtTheSameShowTime) {
  const fs::path dir = testdir();
  // The window keeps its 640 x 480 instead of covering the screen.
  std::string show = "susuki";
  if (GetParam().build) {
    std::vector<hokuva::firework_t> fireworks;
    GetParam().build(fireworks);
    show = (dir / "show.txt").string();
    ASSERT_TRUE(hokuva::save(show.c_str(), fireworks));
    open({"--window", show});
  } else {
    open({"--window"});
  }
  ASSERT_TRUE(wait_framebuffer(640, 480));
  // 3.25 s lies exactly on the millisecond clock and in single precision.
  step_at(3.25);
  ASSERT_EQ(showtime(), 3.25);
  const std::vector<unsigned char> window = frame();

  const run_t r = render(dir, {show, "--at", "3.25", "--size", "640x480", "-o", "still.png", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  image_t still;
  ASSERT_TRUE(read_png(dir / "still.png", still));
  ASSERT_EQ(still.width, 640);
  ASSERT_EQ(still.height, 480);
  std::size_t differing = 0, lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The window reads back bottom row first.
      const unsigned char* w = &window[(static_cast<std::size_t>(479 - y) * 640 + x) * 4];
      const unsigned char* s = &still.rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
      const bool differs = w[0] != s[0] || w[1] != s[1] || w[2] != s[2];
      if (differs && differing < 20)
        ADD_FAILURE() << "(" << x << ", " << y << "): window " << int(w[0]) << "," << int(w[1]) << "," << int(w[2])
                      << " still " << int(s[0]) << "," << int(s[1]) << "," << int(s[2]);
      differing += differs;
      lit += s[0] != 46 || s[1] != 46 || s[2] != 46;
    }
  }
  EXPECT_GT(lit, 100u);
  EXPECT_EQ(differing, 0u);
}

// The built-in show, and one with several shells in flight and burst.
INSTANTIATE_TEST_SUITE_P(Shows, StillAgainstViewer,
                         ::testing::Values(show_case_t{"BuiltIn", nullptr},
                                           show_case_t{"MiniExhibitionFile", hokuva::makeminiexhibition}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
