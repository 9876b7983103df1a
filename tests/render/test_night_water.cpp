// The night look's water: a burst above puts its light into the water
// below the horizon, where the mirror image of its stars is seen; the sky,
// the dry ground beyond the shore and a site without water stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hokuva/render/camera.h"
#include "hokuva/render/look.h"
#include "libgr/vecmath.h"
#include "look_frames.h"
#include "png_file.h"
#include "test_support/gl_window.h"

namespace render_test {
namespace {

using hokuva::primitive_t;

constexpr int W = 320;
constexpr int H = 200;
constexpr float ground = 1000.0f;
// The audience at y = -400, eyes 1.7 m up, looking level at the bursts over y = 0.
const libgr::position3_t eye{0.0f, -400.0f, ground + 1.7f};
const libgr::position3_t burst_at{0.0f, 0.0f, ground + 40.0f};

struct pixel_t {
  int x, y;
};

// Where the camera sees a point, in pixels from the bottom left.
pixel_t seen_at(const hokuva::frame_input_t& f, const libgr::position3_t& p) {
  const libgr::vector3w_t clip = libgr::vector3w_t{p.x, p.y, p.z, 1.0f} * (f.model * f.projection);
  return {static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * W), static_cast<int>((clip.y / clip.w + 1.0f) * 0.5f * H)};
}

struct mean_t {
  double r = 0, g = 0, b = 0;
  double brightest() const { return std::max({r, g, b}); }
};

// The mean colour of the (2k+1)^2 pixels around p.
mean_t around(const std::vector<unsigned char>& picture, pixel_t p, int k = 3) {
  mean_t m;
  int n = 0;
  for (int y = std::max(0, p.y - k); y <= std::min(H - 1, p.y + k); ++y)
    for (int x = std::max(0, p.x - k); x <= std::min(W - 1, p.x + k); ++x) {
      const unsigned char* c = &picture[(static_cast<std::size_t>(y) * W + x) * 4];
      m.r += c[0], m.g += c[1], m.b += c[2];
      ++n;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

class night_water : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    gl_extloader_init();
    // A green burst of stars.
    for (int i = 0; i < 49; ++i) {
      primitive_t p{burst_at, 25.0f, {0.2f, 1.0f, 0.3f, 1.0f}};
      p.position.x += 1.5f * static_cast<float>(i % 7 - 3);
      p.position.z += 1.5f * static_cast<float>(i / 7 - 3);
      m_stars.push_back(p);
    }
    // Long after the show, so no flash nor smoke: only the stars' light.
    m_bursts.push_back({burst_at, 1000.0f, {0.2f, 1.0f, 0.3f, 1.0f}});
  }

  // A frame of the burst at show time t through the audience's eyes, with
  // or without water from the shore at y = shore to behind the audience.
  std::vector<unsigned char> picture(bool water, float t = 0.0f, float shore = -20.0f, float effects_scale = 1.0f) {
    look_frames frames("night", W, H);
    frames.use_camera(hokuva::camera_t::looking(eye, {0.0f, 0.0f, eye.z}));
    hokuva::site_settings_t site;
    site.water = water;
    site.shore = {0.0f, shore};
    site.facing = {0.0f, -1.0f};
    site.water_width = 500.0f;
    frames.look().set_site(site);
    frames.look().init(m_stars.size());
    frames.look().update(m_stars.data(), nullptr, m_stars.size());
    glBindFramebuffer(GL_FRAMEBUFFER, frames.fbo());
    m_frame = frames.frame(m_stars.size(), 0.0f);
    m_frame.time = t;
    m_frame.bursts = &m_bursts;
    m_frame.effects_scale = effects_scale;
    frames.look().render(m_frame);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return frames.read();
  }

  void keep(const std::vector<unsigned char>& p, const std::string& name) {
    if (HasFailure()) write_png("night_water_" + name + ".png", from_framebuffer(p, W, H));
  }

  test_support::gl_window m_window{64, 64};
  std::vector<primitive_t> m_stars;
  std::vector<hokuva::burst_t> m_bursts;
  hokuva::frame_input_t m_frame;
};

TEST_F(night_water, a_burst_above_puts_its_hue_into_the_water_where_its_mirror_image_is_seen) {
  const std::vector<unsigned char> dry = picture(false), wet = picture(true);
  const pixel_t star = seen_at(m_frame, burst_at);
  const pixel_t image = seen_at(m_frame, {burst_at.x, burst_at.y, 2.0f * ground - burst_at.z});
  const pixel_t horizon = seen_at(m_frame, {0.0f, 1.0e5f, ground});
  ASSERT_GT(star.y, horizon.y);
  ASSERT_GE(image.y, 0);
  ASSERT_LT(image.y, horizon.y);
  const mean_t lit = around(wet, image), unlit = around(dry, image), source = around(wet, star);
  // Green as in the sky, darker than the stars themselves.
  EXPECT_GT(lit.g, lit.r + 10.0);
  EXPECT_GT(lit.g, lit.b + 10.0);
  EXPECT_GT(lit.g, unlit.g + 15.0) << "no water: " << unlit.g;
  EXPECT_LT(lit.brightest(), source.brightest());
  // Without water the ground there stays dark, without the burst's hue.
  EXPECT_LT(unlit.brightest(), 40.0);
  keep(wet, "wet");
  keep(dry, "dry");
}

TEST_F(night_water, the_sky_and_the_dry_ground_beyond_the_shore_are_as_without_water) {
  // The shore 100 m in front of the audience: dry ground from it to the horizon.
  const std::vector<unsigned char> dry = picture(false, 0.0f, -300.0f), wet = picture(true, 0.0f, -300.0f);
  const pixel_t horizon = seen_at(m_frame, {0.0f, 1.0e5f, ground});
  const pixel_t shore = seen_at(m_frame, {0.0f, -300.0f, ground});
  ASSERT_LT(shore.y, horizon.y - 4);
  std::size_t differing_above = 0, differing_below = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * W + x) * 4;
      const bool same = std::equal(&dry[k], &dry[k] + 4, &wet[k]);
      if (y > horizon.y + 1 || (y > shore.y + 1 && y < horizon.y - 1)) differing_above += !same;
      if (y < shore.y - 1) differing_below += !same;
    }
  EXPECT_EQ(differing_above, 0u);
  EXPECT_GT(differing_below, static_cast<std::size_t>(W) * 5);
  keep(wet, "beyond_wet");
  keep(dry, "beyond_dry");
}

TEST_F(night_water, its_ripples_follow_the_show_time_and_a_time_draws_the_same_every_time) {
  const std::vector<unsigned char> first = picture(true, 5.0f), again = picture(true, 5.0f),
                                   later = picture(true, 5.5f);
  EXPECT_EQ(first, again);
  const pixel_t horizon = seen_at(m_frame, {0.0f, 1.0e5f, ground});
  std::size_t moved = 0, sky_moved = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * W + x) * 4;
      const bool same = std::equal(&first[k], &first[k] + 4, &later[k]);
      (y > horizon.y + 1 ? sky_moved : moved) += !same;
    }
  EXPECT_GT(moved, 50u);
  EXPECT_EQ(sky_moved, 0u);
}

// At a smaller effects scale the water is worked out coarser and enlarged:
// the burst's image is where it was, about as bright, and the dry ground
// beyond the shore and the sky stay as the same scale draws them without water.
TEST_F(night_water, at_a_smaller_scale_the_water_is_coarser_and_the_rest_untouched) {
  const std::vector<unsigned char> full = picture(true);
  const pixel_t image = seen_at(m_frame, {burst_at.x, burst_at.y, 2.0f * ground - burst_at.z});
  const pixel_t horizon = seen_at(m_frame, {0.0f, 1.0e5f, ground});
  for (const float scale : {0.75f, 0.5f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::vector<unsigned char> coarse = picture(true, 0.0f, -20.0f, scale), dry = picture(false, 0.0f, -20.0f, scale);
    // Around the image, as wide as the coarser mirror spreads it.
    const mean_t lit = around(coarse, image, 8), fine = around(full, image, 8), unlit = around(dry, image, 8);
    EXPECT_GT(lit.g, unlit.g + 8.0) << "no water: " << unlit.g;
    EXPECT_NEAR(lit.g, fine.g, 0.2 * fine.g);
    // The whole water about as bright as at full scale.
    double coarse_sum = 0.0, full_sum = 0.0;
    std::size_t differing_sky = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::size_t k = (static_cast<std::size_t>(y) * W + x) * 4;
        if (y < horizon.y - 2) coarse_sum += coarse[k + 1], full_sum += full[k + 1];
        if (y > horizon.y + 2) differing_sky += !std::equal(&dry[k], &dry[k] + 4, &coarse[k]);
      }
    EXPECT_NEAR(coarse_sum, full_sum, 0.1 * full_sum);
    EXPECT_EQ(differing_sky, 0u);
    keep(coarse, "coarse");
  }
  // Beyond a shore 100 m in front of the audience the ground stays dry.
  const std::vector<unsigned char> dry = picture(false, 0.0f, -300.0f, 0.5f), wet = picture(true, 0.0f, -300.0f, 0.5f);
  const pixel_t shore = seen_at(m_frame, {0.0f, -300.0f, ground});
  std::size_t differing_dry = 0, differing_wet = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * W + x) * 4;
      const bool same = std::equal(&dry[k], &dry[k] + 4, &wet[k]);
      if (y > shore.y + 2) differing_dry += !same;
      if (y < shore.y - 2) differing_wet += !same;
    }
  EXPECT_EQ(differing_dry, 0u);
  EXPECT_GT(differing_wet, static_cast<std::size_t>(W) * 5);
}

}  // namespace
}  // namespace render_test
