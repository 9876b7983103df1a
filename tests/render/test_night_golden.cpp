// Golden images of the night look: the built-in show at chosen moments (as
// it rises, the flash of its burst, its stars flying out, its smoke lit
// after it, its falling stars, a long exposure seen from the audience),
// against committed PNGs. A deliberate change
// of the look rewrites them: HOKUVA_UPDATE_GOLDEN=1 test_render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "hokuva/render/camera.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/render/show_frame.h"
#include "look_frames.h"
#include "png_file.h"
#include "test_support/gl_window.h"

namespace render_test {
namespace {

constexpr int W = 320;
constexpr int H = 200;
// Rasterisers may round a sample differently at an edge or blend in another
// order: a few levels per channel, on a few pixels more.
constexpr int tolerance = 6;
constexpr double outlier_share = 0.002;
constexpr int outlier_tolerance = 48;

struct moment_t {
  const char* name;
  float t;
  // Show seconds after the first burst rather than after the start.
  bool after_burst = false;
  // A long exposure from the start to t, seen from the audience.
  bool exposure = false;
};

class night_golden : public ::testing::TestWithParam<moment_t> {};

std::string golden_path(const char* name) {
  return std::string(HOKUVA_SOURCE_DIR) + "/tests/render/golden/night_" + name + ".png";
}

// Compares the image with the committed one of this name, or rewrites it.
void expect_golden(const char* name, const rgba_image& image) {
  const std::string path = golden_path(name);
  if (std::getenv("HOKUVA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(write_png(path, image));
    GTEST_SKIP() << "wrote " << path;
  }
  rgba_image golden;
  ASSERT_TRUE(read_png(path, golden)) << path;
  ASSERT_EQ(golden.width, W);
  ASSERT_EQ(golden.height, H);

  std::size_t outliers = 0;
  int worst = 0;
  for (std::size_t k = 0; k < image.rgba.size(); k += 4) {
    int diff = 0;
    for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(image.rgba[k + c] - golden.rgba[k + c]));
    worst = std::max(worst, diff);
    if (diff > tolerance) ++outliers;
  }
  const std::size_t allowed = static_cast<std::size_t>(outlier_share * W * H);
  const bool same = outliers <= allowed && worst <= outlier_tolerance;
  if (!same) {
    const std::string actual = std::filesystem::current_path() / (std::string("night_") + name + ".png");
    write_png(actual, image);
    ADD_FAILURE() << outliers << " pixels beyond " << tolerance << " levels (" << allowed << " allowed), worst "
                  << worst << "; this frame is " << actual;
  }
}

TEST_P(night_golden, matches_the_committed_image) {
  test_support::gl_window window(64, 64);
  ASSERT_TRUE(window.ok());
  gl_extloader_init();
  rgba_image image;
  {
    look_frames frames("night", W, H);
    std::vector<hokuva::firework_t> show = look_frames::builtin_show();
    const moment_t& m = GetParam();
    float t = m.t;
    if (m.after_burst) {
      const std::vector<hokuva::burst_t> bursts = hokuva::show_bursts(show);
      ASSERT_FALSE(bursts.empty());
      t += std::min_element(bursts.begin(), bursts.end(), [](const auto& a, const auto& b) {
             return a.time < b.time;
           })->time;
    }
    if (m.exposure) {
      frames.use_camera(hokuva::camera_t::audience(hokuva::compute_show_bounds(show), static_cast<double>(W) / H));
      frames.look().begin_exposure(W, H);
      constexpr float dt = 1.0f / 30.0f;
      for (int k = 0; k < static_cast<int>(t / dt); ++k) frames.at(show, k * dt, dt);
    }
    image = from_framebuffer(frames.at(show, t), W, H);
  }
  expect_golden(GetParam().name, image);
}

INSTANTIATE_TEST_SUITE_P(builtin_show, night_golden,
                         ::testing::Values(moment_t{"rising_1s", 1.0f}, moment_t{"burst_2_5s", 2.5f},
                                           moment_t{"falling_6s", 6.0f}, moment_t{"flash", 1.0f / 60.0f, true},
                                           moment_t{"expanding", 0.25f, true}, moment_t{"smoke_lit", 1.2f, true},
                                           moment_t{"long_exposure_8s", 8.0f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sphere of stars flying out from centre, seen by the viewer's camera.
void add_burst(float x, libgr::color3a_t colour, std::vector<hokuva::primitive_t>& points,
               std::vector<hokuva::motion_t>& motion) {
  constexpr int stars = 150;
  constexpr float radius = 9.0f, speed = 30.0f, golden_angle = 2.39996323f;
  for (int i = 0; i < stars; ++i) {
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / stars;
    const float r = std::sqrt(1.0f - z * z), a = golden_angle * static_cast<float>(i);
    const libgr::direction3_t d{r * std::cos(a), r * std::sin(a), z};
    points.push_back({{x + radius * d.x, -40.0f + radius * d.y, 1010.0f + radius * d.z}, 25.0f, colour});
    motion.push_back({{speed * d.x, speed * d.y, speed * d.z}, 0.0f});
  }
}

// Two bursts of different colours overlapping: each keeps its hue where it
// is alone, and where they overlap the light adds up without turning white.
TEST(night_golden_bursts, two_overlapping_bursts_keep_their_hues) {
  test_support::gl_window window(64, 64);
  ASSERT_TRUE(window.ok());
  gl_extloader_init();
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  add_burst(-6.0f, {1.0f, 0.18f, 0.1f, 1.0f}, points, motion);
  add_burst(6.0f, {0.15f, 1.0f, 0.25f, 1.0f}, points, motion);
  rgba_image image;
  {
    look_frames frames("night", W, H);
    frames.look().update(points.data(), motion.data(), points.size());
    glBindFramebuffer(GL_FRAMEBUFFER, frames.fbo());
    frames.look().render(frames.frame(points.size(), 1.0f / 60.0f));
    image = from_framebuffer(frames.read(), W, H);
  }
  int left = W, right = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* p = &image.rgba[(static_cast<std::size_t>(y) * W + x) * 4];
      if (std::max({p[0], p[1], p[2]}) < 48) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  ASSERT_GT(right - left, W / 4);
  const int third = (right - left) / 3;
  std::size_t reds = 0, greens = 0, wrong = 0, white = 0;
  for (int y = 0; y < H; ++y)
    for (int x = left; x <= right; ++x) {
      const unsigned char* p = &image.rgba[(static_cast<std::size_t>(y) * W + x) * 4];
      if (std::max({p[0], p[1], p[2]}) < 48) continue;
      white += std::min({p[0], p[1], p[2]}) >= 245;
      if (x < left + third) {
        ++reds;
        wrong += !(p[0] > p[1] && p[0] > p[2]);
      } else if (x > right - third) {
        ++greens;
        wrong += !(p[1] > p[0] && p[1] > p[2]);
      }
    }
  EXPECT_GT(reds, 200u);
  EXPECT_GT(greens, 200u);
  EXPECT_LT(wrong, (reds + greens) / 50) << "hues kept where the bursts are alone";
  EXPECT_LT(white, (reds + greens) / 100) << "no white blob";
  expect_golden("two_bursts", image);
}

}  // namespace
}  // namespace render_test
