// The night look's glow, worked out from the stars on the CPU: it gathers
// the light that the sprites draw, spreads it no farther than the parts
// drawn around light, ignores numbers that are not finite, and tells which
// rows of its texels changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "night_bloom.h"
#include "night_glow.h"
#include "night_look.h"
#include "night_region.h"
#include "night_sprite_screen.h"
#include "libgr/projection.h"
#include "libgr/vecmath.h"
#include "look_frames.h"
#include "test_support/gl_window.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/view_projection.h"

namespace render_test {
namespace {

using hokuva::motion_t;
using hokuva::night_glow_t;
using hokuva::primitive_t;

// A star seen by the viewer's camera (at (0, -100, 1010), looking along
// +y) at this distance, this far right and up.
primitive_t ahead(float distance, float size, float right = 0.0f, float up = 0.0f,
                  libgr::color3a_t colour = {1.0f, 0.6f, 0.3f, 1.0f}) {
  return {{right, distance - 100.0f, 1010.0f + up}, size, colour};
}

// A w x h frame through the viewer's camera, without a context.
hokuva::frame_input_t camera(int w, int h) {
  hokuva::frame_input_t f;
  f.model = hokuva::camera_t::specified().model_matrix();
  f.projection = libgr::getPerspectiveMatrix(*hokuva::diagonal_projection(w, h));
  f.width = w;
  f.height = h;
  return f;
}

struct light_t {
  double r = 0, g = 0, b = 0, x = 0, y = 0;
};

// Total light and its centroid (in pixels) of RGBA floats over a w x h
// grid of texels each scale pixels wide.
light_t total(const float* rgba, std::size_t stride, int w, int h, double scale) {
  light_t t;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = rgba + (static_cast<std::size_t>(y) * w + x) * stride;
      t.r += p[0];
      t.g += p[1];
      t.b += p[2];
      const double sum = static_cast<double>(p[0]) + p[1] + p[2];
      t.x += sum * (x + 0.5) * scale;
      t.y += sum * (y + 0.5) * scale;
    }
  const double sum = t.r + t.g + t.b;
  if (sum > 0) {
    t.x /= sum;
    t.y /= sum;
  }
  t.r *= scale * scale;
  t.g *= scale * scale;
  t.b *= scale * scale;
  return t;
}

// The light each star's sprite draws, summed over the scene's pixels, is
// the light the glow gathers for it, in the same place.
TEST(night_glow, gathers_the_light_that_each_sprite_draws) {
  constexpr int W = 640, H = 400;
  test_support::gl_window window{64, 64};
  ASSERT_TRUE(window.ok());
  gl_extloader_init();
  look_frames frames("night", W, H);
  auto& night = dynamic_cast<hokuva::night_look_t&>(frames.look());
  struct case_t {
    const char* what;
    primitive_t star;
    motion_t motion;
  };
  const case_t cases[] = {
      {"a far star, smaller than the range", ahead(900.0f, 10.0f), {}},
      {"a star within the range", ahead(300.0f, 25.0f, 20.0f, 10.0f), {}},
      {"a near star, larger than the range", ahead(60.0f, 40.0f, -3.0f), {}},
      {"a star streaking sideways", ahead(300.0f, 25.0f), {{1200.0f, 0.0f, 300.0f}, 0.0f}},
      {"a star streaking longer than the longest streak", ahead(100.0f, 25.0f), {{9000.0f, 0.0f, 0.0f}, 0.0f}},
      {"a rising shell and its tail", ahead(300.0f, 25.0f, 0.0f, -20.0f), {{0.0f, 0.0f, 150.0f}, 1.0f}},
      {"a slow rising shell", ahead(150.0f, 25.0f, 10.0f, -20.0f), {{0.0f, 0.0f, 12.0f}, 1.0f}},
      {"a dim blue star", ahead(300.0f, 25.0f, 40.0f, 0.0f, {0.1f, 0.2f, 1.0f, 0.3f}), {}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.6f, 0.6f);
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies a fraction of a pixel apart, so that the rasteriser's samples
    // at pixel centres add up to the sprite's light however small it is.
    std::vector<primitive_t> stars(64, c.star);
    for (primitive_t& s : stars) {
      s.position.x += jitter(rng) * c.star.position.y / 400.0f;
      s.position.z += jitter(rng) * c.star.position.y / 400.0f;
    }
    const std::vector<motion_t> motion(stars.size(), c.motion);
    night.update(stars.data(), motion.data(), stars.size());
    hokuva::frame_input_t f = frames.frame(stars.size(), 1.0f / 60.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, frames.fbo());
    night.render(f);
    std::vector<float> scene(static_cast<std::size_t>(W) * H * 4);
    glBindTexture(GL_TEXTURE_2D, night.scene().texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, scene.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const light_t drawn = total(scene.data(), 4, W, H, 1.0);

    night_glow_t glow;
    glow.reset(W, H);
    glow.add_stars(stars.data(), motion.data(), stars.size(), f, night.settings());
    const light_t gathered = total(reinterpret_cast<const float*>(glow.light().data()), 4, glow.width(),
                                   glow.height(), 4.0);
    ASSERT_GT(drawn.r, 0.0);
    EXPECT_NEAR(gathered.r / drawn.r, 1.0, 0.03);
    EXPECT_NEAR(gathered.g / drawn.g, 1.0, 0.03);
    EXPECT_NEAR(gathered.b / drawn.b, 1.0, 0.03);
    EXPECT_NEAR(gathered.x, drawn.x, 1.0);
    EXPECT_NEAR(gathered.y, drawn.y, 1.0);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Random stars of every kind; a few with motion.
std::vector<primitive_t> random_stars(std::mt19937& rng, int count, std::vector<motion_t>& motion) {
  std::uniform_real_distribution<float> across(-0.5f, 0.5f), along(20.0f, 1500.0f), size(1.0f, 60.0f),
      speed(-3000.0f, 3000.0f), unit(0.0f, 1.0f);
  std::vector<primitive_t> stars;
  motion.clear();
  for (int i = 0; i < count; ++i) {
    // Most on the screen, some beyond its edges.
    const float distance = along(rng);
    stars.push_back(ahead(distance, size(rng), across(rng) * distance, across(rng) * 0.7f * distance,
                          {unit(rng), unit(rng), unit(rng), unit(rng)}));
    motion.push_back({{speed(rng), speed(rng) * 0.2f, speed(rng)}, unit(rng) < 0.2f ? 1.0f : 0.0f});
  }
  return stars;
}

// No texel holds glow farther from light than the parts drawn around it:
// those the tone map reads inside the light's region widened by the
// bloom's reach, at sizes that are and are not multiples of 16.
TEST(night_glow, spreads_no_farther_than_the_parts_drawn_around_light) {
  std::mt19937 rng(12);
  const hokuva::night_settings_t settings;
  for (const auto& [w, h] : {std::pair{1280, 800}, std::pair{333, 250}, std::pair{64, 40}}) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << ", round " << round);
      std::vector<motion_t> motion;
      const std::vector<primitive_t> stars = random_stars(rng, 1 + round % 4, motion);
      hokuva::frame_input_t f = camera(w, h);
      f.count = stars.size();
      night_glow_t glow;
      glow.reset(w, h);
      glow.add_stars(stars.data(), motion.data(), stars.size(), f, settings);
      const std::vector<float>& texels = glow.spread(f.model, f.projection);
      hokuva::night_region_t light;
      light.reset(w, h);
      light.mark_stars(stars.data(), motion.data(), stars.size(), f, settings);
      const hokuva::night_region_t lit = light.widened(hokuva::night_bloom_t::s_reach_cells);
      std::vector<unsigned char> inside(static_cast<std::size_t>(w) * h, 0);
      for (const hokuva::pixel_rect_t& r : lit.rectangles())
        for (int y = r.y0; y < r.y1; ++y)
          for (int x = r.x0; x < r.x1; ++x) inside[static_cast<std::size_t>(y) * w + x] = 1;
      // A texel is read by the pixels within a texel of its centre.
      const float sx = static_cast<float>(w) / glow.width(), sy = static_cast<float>(h) / glow.height();
      int outside = 0;
      for (int j = 0; j < glow.height(); ++j)
        for (int i = 0; i < glow.width(); ++i) {
          const float* t = &texels[(static_cast<std::size_t>(j) * glow.width() + i) * 4];
          if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f) continue;
          const int x0 = std::max(0, static_cast<int>(std::floor((i - 0.5f) * sx)));
          const int x1 = std::min(w, static_cast<int>(std::ceil((i + 1.5f) * sx)));
          const int y0 = std::max(0, static_cast<int>(std::floor((j - 0.5f) * sy)));
          const int y1 = std::min(h, static_cast<int>(std::ceil((j + 1.5f) * sy)));
          for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) outside += !inside[static_cast<std::size_t>(y) * w + x];
        }
      EXPECT_EQ(outside, 0);
    }
  }
}

// A still star's light goes to the texels around it: one off the picture
// by less than half a texel still lights its edge, one farther gives none.
TEST(night_glow, a_star_just_off_the_picture_still_lights_its_edge) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> right(-0.5f, 0.5f), up(-0.35f, 0.35f);
  const hokuva::frame_input_t f = camera(320, 200);
  const libgr::matrix3w_t viewprojection = f.model * f.projection;
  const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
  // Half a texel of the near level, in pixels.
  const float half = 0.5f * w / static_cast<float>(f.width >> 2);
  int near_edge = 0, beyond = 0;
  for (int i = 0; i < 4000; ++i) {
    const float distance = 300.0f;
    const primitive_t star = ahead(distance, 25.0f, right(rng) * distance, up(rng) * distance);
    const libgr::vector3w_t clip =
        libgr::vector3w_t{star.position.x, star.position.y, star.position.z, 1.0f} * viewprojection;
    const hokuva::night_pixel_t at = hokuva::night_to_pixels(clip, w, h);
    // How far outside the picture, the farther of the two axes.
    const float out = std::max({-at.x, at.x - w, -at.y, at.y - h});
    if (std::abs(out - half) < 0.05f) continue;  // on the boundary: either
    night_glow_t glow;
    glow.reset(f.width, f.height);
    glow.add_stars(&star, nullptr, 1, f, {});
    SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y);
    EXPECT_EQ(glow.has_light(), out < half);
    near_edge += out > -2.0f * half && out < half;
    beyond += out > half && out < 4.0f * half;
  }
  // Enough of both near the edge.
  EXPECT_GT(near_edge, 20);
  EXPECT_GT(beyond, 20);
}

// Stars that cannot be placed or have no number for their light give
// none; motion that is not finite leaves a star still, as the sprites draw
// it; no texel is ever other than finite.
TEST(night_glow, numbers_that_are_not_finite_give_no_light_or_none_of_their_own) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const primitive_t bad[] = {
      ahead(nan, 25.0f), ahead(300.0f, 25.0f, inf), ahead(300.0f, 25.0f, 0.0f, -inf), ahead(300.0f, nan),
      ahead(300.0f, 25.0f, 0.0f, 0.0f, {nan, 1.0f, 1.0f, 1.0f}), ahead(300.0f, 25.0f, 0.0f, 0.0f, {inf, 1.0f, 1.0f, 1.0f}),
      ahead(300.0f, 25.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f, nan})};
  const hokuva::frame_input_t f = camera(320, 200);
  night_glow_t glow;
  glow.reset(f.width, f.height);
  for (const primitive_t& p : bad) glow.add_stars(&p, nullptr, 1, f, {});
  EXPECT_FALSE(glow.has_light());

  const primitive_t good = ahead(300.0f, 25.0f);
  night_glow_t still;
  still.reset(f.width, f.height);
  still.add_stars(&good, nullptr, 1, f, {});
  for (const motion_t& m : {motion_t{{nan, 0.0f, 0.0f}, 0.0f}, motion_t{{inf, inf, 0.0f}, 1.0f}}) {
    glow.reset(f.width, f.height);
    glow.add_stars(&good, &m, 1, f, {});
    for (const primitive_t& p : bad) glow.add_stars(&p, &m, 1, f, {});
    EXPECT_EQ(glow.spread(f.model, f.projection), still.spread(f.model, f.projection));
    for (float v : glow.spread(f.model, f.projection)) ASSERT_TRUE(std::isfinite(v));
  }
}

// A copy of the texels that takes only the rows each spread says changed
// stays equal to the glow worked out afresh: frames with and without
// light, a long exposure, a camera that moves, the sky's share alone.
TEST(night_glow, a_copy_of_the_changed_rows_stays_up_to_date) {
  std::mt19937 rng(3);
  const hokuva::night_settings_t settings;
  hokuva::frame_input_t f = camera(400, 256);
  night_glow_t glow;
  glow.reset(f.width, f.height);
  std::vector<float> copy;
  // The stars of the frames whose light adds up.
  std::vector<std::pair<std::vector<primitive_t>, std::vector<motion_t>>> exposure;
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    const bool exposing = frame >= 20 && frame < 28;
    if (!exposing) {
      glow.reset(f.width, f.height);
      exposure.clear();
    }
    if (frame == 30) f.model.m[12] += 5.0f;  // the camera steps aside
    std::vector<motion_t> motion;
    const std::vector<primitive_t> stars = random_stars(rng, frame % 5 == 0 ? 0 : 1 + frame % 3, motion);
    exposure.emplace_back(stars, motion);
    glow.add_stars(stars.data(), motion.data(), stars.size(), f, settings);
    const bool with_light = frame % 7 != 3;
    const std::vector<float>& texels = glow.spread(f.model, f.projection, with_light);
    if (copy.empty()) {
      ASSERT_EQ(glow.changed_first(), 0);
      ASSERT_EQ(glow.changed_end(), glow.height());
      copy.assign(texels.size(), -1.0f);
    }
    const std::size_t row = static_cast<std::size_t>(glow.width()) * 4;
    std::copy(texels.begin() + static_cast<std::ptrdiff_t>(glow.changed_first() * row),
              texels.begin() + static_cast<std::ptrdiff_t>(glow.changed_end() * row),
              copy.begin() + static_cast<std::ptrdiff_t>(glow.changed_first() * row));
    night_glow_t fresh;
    fresh.reset(f.width, f.height);
    for (const auto& [s, m] : exposure) fresh.add_stars(s.data(), m.data(), s.size(), f, settings);
    ASSERT_EQ(copy, fresh.spread(f.model, f.projection, with_light));
  }
}

// Each output texel of a level reads its input as the GPU's bilinear
// filter would, clamped at the edges, and keeps the weights' sum.
TEST(night_glow, levels_sample_bilinearly_clamped_at_the_edges) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  const std::vector<float> offsets{-7.0f, -2.5f, 0.0f, 1.0f, 6.25f}, weights{0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
  for (const std::pair<int, int>& sizes : {std::pair{320, 80}, std::pair{62, 15}, std::pair{20, 83}, std::pair{3, 2}}) {
    const int in = sizes.first, out = sizes.second;
    SCOPED_TRACE(testing::Message() << in << " -> " << out);
    std::vector<float> input(static_cast<std::size_t>(in));
    for (float& v : input) v = value(rng);
    const night_glow_t::taps_t taps = hokuva::night_glow_taps(in, out, offsets, weights);
    ASSERT_EQ(taps.index.size(), static_cast<std::size_t>(out) * taps.count);
    for (int o = 0; o < out; ++o) {
      double got = 0, sum = 0;
      for (int t = 0; t < taps.count; ++t) {
        const std::size_t k = static_cast<std::size_t>(o) * taps.count + t;
        ASSERT_GE(taps.index[k], 0);
        ASSERT_LT(taps.index[k], in);
        got += taps.weight[k] * input[static_cast<std::size_t>(taps.index[k])];
        sum += taps.weight[k];
      }
      // texture() at the output's centre plus each offset, in input texels.
      double expected = 0;
      for (std::size_t m = 0; m < offsets.size(); ++m) {
        const double u = (o + 0.5) * in / out + offsets[m] - 0.5;
        const double low = std::floor(u), frac = u - low;
        const auto at = [&](double i) { return input[static_cast<std::size_t>(std::clamp(static_cast<int>(i), 0, in - 1))]; };
        expected += weights[m] * ((1 - frac) * at(low) + frac * at(low + 1));
      }
      EXPECT_NEAR(got, expected, 1e-5);
      EXPECT_NEAR(sum, 1.0, 1e-5);
    }
  }
}

}  // namespace
}  // namespace render_test
