// The night look and other viewpoints, chosen on the command line.
#include <algorithm>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

std::string still(const fs::path& dir, const std::string& name, std::vector<std::string> options) {
  std::vector<std::string> args = {"miniexhibition", "--at", "3", "--size", "320x180", "-o", name, "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  const run_t r = render(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return test_support::read_file(dir / name);
}

TEST(Looks, TheNightLookIsItsOwnPictureAndAsRepeatableAsTheClassic) {
  const fs::path dir = testdir();
  const std::string classic = still(dir, "classic.png", {});
  const std::string night = still(dir, "night.png", {"--look", "night"});
  EXPECT_EQ(still(dir, "classic-named.png", {"--look", "classic"}), classic);
  EXPECT_EQ(still(dir, "night-again.png", {"--look", "night"}), night);
  EXPECT_NE(night, classic);
  image_t image;
  ASSERT_TRUE(read_png(dir / "night.png", image));
  // a night sky, darker than the classic grey at the top corner
  EXPECT_LT(image.rgb[0] + image.rgb[1] + image.rgb[2], 3 * 46);
}

TEST(Looks, NightTrailsAccumulateToo) {
  const fs::path dir = testdir();
  const std::string night = still(dir, "night.png", {"--look", "night"});
  EXPECT_NE(still(dir, "trails.png", {"--look", "night", "--trails", "--fps", "10"}), night);
}

TEST(Cameras, TheSpecifiedCameraIsTheDefault) {
  const fs::path dir = testdir();
  EXPECT_EQ(still(dir, "named.png", {"--camera", "specified"}), still(dir, "default.png", {}));
}

// The lit part of a picture: the box of pixels that are not background.
struct extent_t {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

extent_t lit_extent(const fs::path& path) {
  image_t image;
  EXPECT_TRUE(read_png(path, image));
  extent_t e;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      if (p[0] == 46 && p[1] == 46 && p[2] == 46) continue;
      e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y), e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
    }
  return e;
}

// The audience camera frames the bursts: their stars stay inside the
// picture's sides and top at every time, and inside its bottom too while
// they open; stars falling later may go below it.
TEST(Cameras, TheAudienceCameraSeesTheBurstsInsideThePicture) {
  const fs::path dir = testdir();
  // Late in the show the stars reach past the specified camera's view.
  for (const char* t : {"1.5", "4", "6"}) {
    const std::string name = std::string("audience-") + t + ".png";
    ASSERT_EQ(render(dir, {"miniexhibition", "--at", t, "--size", "320x180", "--camera", "audience", "-o", name}).status, 0);
    const extent_t e = lit_extent(dir / name);
    EXPECT_GT(e.x0, 0) << t;
    EXPECT_GT(e.y0, 0) << t;
    EXPECT_LT(e.x1, 319) << t;
    if (std::string(t) == "1.5") EXPECT_LT(e.y1, 179) << t;
  }
}

// Points are written as a show file writes them: the viewer's fixed camera,
// eye (0, -100, 10) looking at (0, 0, 10) above the ground, is the default picture.
TEST(Cameras, AnEyeAndATargetAreGroundCoordinates) {
  const fs::path dir = testdir();
  still(dir, "default.png", {});
  still(dir, "ground.png", {"--camera", "0,-100,10", "--target", "0,0,10", "--fov", "45"});
  image_t a, b;
  ASSERT_TRUE(read_png(dir / "default.png", a));
  ASSERT_TRUE(read_png(dir / "ground.png", b));
  EXPECT_GT(psnr(a, b), 40.0);
  // An eye 60 above the ground 300 in front sees the stars, not only the ground.
  still(dir, "low.png", {"--camera", "0,-300,60", "--target", "0,0,10"});
  const extent_t e = lit_extent(dir / "low.png");
  EXPECT_GE(e.x1, e.x0) << "something is lit";
  image_t low;
  ASSERT_TRUE(read_png(dir / "low.png", low));
  std::size_t bright = 0;
  for (std::size_t i = 0; i + 2 < low.rgb.size(); i += 3)
    if (low.rgb[i] + low.rgb[i + 1] + low.rgb[i + 2] > 3 * 150) ++bright;
  EXPECT_GT(bright, 20u) << "bright stars";
}

TEST(Cameras, AnEyeATargetAndAFieldOfViewMoveThePicture) {
  const fs::path dir = testdir();
  still(dir, "eye.png", {"--camera", "0,-400,50", "--target", "0,0,50"});
  const extent_t centred = lit_extent(dir / "eye.png");
  still(dir, "left.png", {"--camera", "0,-400,50", "--target", "60,0,50"});
  const extent_t turned = lit_extent(dir / "left.png");
  // looking to the right of the show moves it to the left of the picture
  EXPECT_LT(turned.x0, centred.x0);
  still(dir, "wide.png", {"--camera", "0,-400,50", "--target", "0,0,50", "--fov", "90"});
  const extent_t wide = lit_extent(dir / "wide.png");
  // a wider view makes the show smaller
  EXPECT_LT(wide.x1 - wide.x0, centred.x1 - centred.x0);
}

}  // namespace

namespace {

// A script's water is drawn under its bursts, over the ground below the
// horizon; the sky above is the same picture as without it.
TEST(Sites, AScriptsWaterReplacesTheGroundBelowTheHorizonAndNothingAbove) {
  const fs::path dir = testdir();
  const auto script = [&](const std::string& name, const std::string& water) {
    std::ofstream(dir / name) << "[site]\naudience = [[-100, -200], [100, -200]]\n" << water
                              << "[[site.position]]\nname = \"P\"\nat = [0, 0]\n"
                                 "[[cue]]\nat = 8\neffect = \"peony\"\ncaliber = 100\nposition = \"P\"\n";
  };
  script("dry.show.toml", "");
  script("wet.show.toml", "water = true\n");
  image_t dry, wet;
  for (const char* name : {"dry", "wet"}) {
    const run_t r = render(dir, {std::string(name) + ".show.toml", "--at", "8.5", "--size", "320x180", "-o",
                                 std::string(name) + ".png", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  ASSERT_TRUE(read_png(dir / "dry.png", dry));
  ASSERT_TRUE(read_png(dir / "wet.png", wet));
  ASSERT_EQ(dry.rgb.size(), wet.rgb.size());
  const std::size_t row = static_cast<std::size_t>(dry.width) * 3;
  // The upper two thirds hold the bursts and the sky: unchanged.
  EXPECT_TRUE(std::equal(dry.rgb.begin(), dry.rgb.begin() + row * 120, wet.rgb.begin()));
  // The bottom rows are ground without water, water with it.
  std::size_t differing = 0;
  for (std::size_t k = row * 176; k < dry.rgb.size(); k += 3)
    differing += !std::equal(&dry.rgb[k], &dry.rgb[k] + 3, &wet.rgb[k]);
  EXPECT_GT(differing, 4u * dry.width / 2);
}

}  // namespace
