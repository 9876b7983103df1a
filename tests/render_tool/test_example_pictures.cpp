// The shipped example scripts drawn by hokuva-render at chosen moments, in
// the look and camera a script opens with, against golden pictures: the
// comet rising, the willow's trails hanging, the five positions' opening
// peonies side by side. HOKUVA_UPDATE_EXPECTED=1 writes them again.
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

constexpr int s_width = 320, s_height = 180;
// The look may be retuned a little without each change failing here; a
// changed effect or camera moves whole stars.
constexpr int s_channel_tolerance = 24;

struct moment_t {
  const char* name;
  const char* script;
  const char* at;
};

void PrintTo(const moment_t& m, std::ostream* os) { *os << m.name; }

class ExamplePicture : public ::testing::TestWithParam<moment_t> {};

TEST_P(ExamplePicture, MatchesItsGoldenPicture) {
  const moment_t& m = GetParam();
  const fs::path dir = testdir();
  const fs::path script = fs::path(HOKUVA_SOURCE_DIR) / "examples" / m.script;
  const run_t r = render(dir, {script.string(), "--at", m.at, "--size",
                               std::to_string(s_width) + "x" + std::to_string(s_height), "-q", "-o", "frame.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  image_t picture;
  ASSERT_TRUE(read_png(dir / "frame.png", picture));
  ASSERT_EQ(picture.width, s_width);
  // Something of the show is in the picture, not the bare night.
  int brightest = 0;
  for (unsigned char c : picture.rgb) brightest = std::max(brightest, int{c});
  EXPECT_GT(brightest, 128) << m.name;

  const fs::path golden_path =
      fs::path(HOKUVA_SOURCE_DIR) / "tests/render_tool/expected" / (std::string("example-") + m.name + ".png");
  if (updating_expected()) {
    fs::copy_file(dir / "frame.png", golden_path, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << golden_path;
  }
  image_t golden;
  ASSERT_TRUE(read_png(golden_path, golden)) << golden_path << " (HOKUVA_UPDATE_EXPECTED=1 writes it)";
  ASSERT_EQ(golden.width, picture.width);
  ASSERT_EQ(golden.height, picture.height);
  // Compilers round the show's and the look's float work apart: a thin trail
  // may come out a pixel over, which is no change of the picture.
  const auto [off, worst] = golden_difference_within_a_pixel(picture, golden, s_channel_tolerance);
  EXPECT_LE(off, picture.rgb.size() / 1000) << "channels beyond " << s_channel_tolerance << " (worst " << worst
                                            << "); this render is " << dir / "frame.png";
  EXPECT_LE(worst, 64) << "this render is " << dir / "frame.png";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExamplePicture,
    ::testing::Values(moment_t{"comet", "single-position-demo.show.toml", "1.6"},
                      moment_t{"willow", "single-position-demo.show.toml", "22.5"},
                      moment_t{"five_positions", "five-positions.show.toml", "4.2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
