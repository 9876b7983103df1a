// Golden images of the night look: the built-in show at chosen moments (as
// it rises, the flash of its burst, its stars flying out, its smoke lit
// after it, its falling stars, a long exposure seen from the audience),
// against committed PNGs. A deliberate change
// of the look rewrites them: HOKUVA_UPDATE_GOLDEN=1 test_render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "hokuva/camera.h"
#include "hokuva/show_bounds.h"
#include "hokuva/show_frame.h"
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

TEST_P(night_golden, matches_the_committed_image) {
  test_support::gl_window window(64, 64);
  ASSERT_TRUE(window.ok());
  gl_extloader_init();
  rgba_image image;
  {
    look_frames frames(hokuva::look_kind_t::night, W, H);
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
  const std::string path = golden_path(GetParam().name);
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
    const std::string actual = std::filesystem::current_path() / (std::string("night_") + GetParam().name + ".png");
    write_png(actual, image);
    ADD_FAILURE() << outliers << " pixels beyond " << tolerance << " levels (" << allowed << " allowed), worst "
                  << worst << "; this frame is " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(builtin_show, night_golden,
                         ::testing::Values(moment_t{"rising_1s", 1.0f}, moment_t{"burst_2_5s", 2.5f},
                                           moment_t{"falling_6s", 6.0f}, moment_t{"flash", 1.0f / 60.0f, true},
                                           moment_t{"expanding", 0.25f, true}, moment_t{"smoke_lit", 1.2f, true},
                                           moment_t{"long_exposure_8s", 8.0f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render_test
