// The night look read back from a real context: the sky, the shape and size
// of stars, their streaks, the bloom, the tone map and long exposure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "night_look.h"
#include "look_frames.h"
#include "test_support/gl_window.h"

namespace render_test {
namespace {

using hokuva::motion_t;
using hokuva::primitive_t;

constexpr int W = 640;
constexpr int H = 400;

// The viewer's camera stands at (0, -100, 1010) and looks along +y.
primitive_t ahead(float distance, float size, libgr::color3a_t colour = {1.0f, 1.0f, 1.0f, 1.0f}) {
  return {{0.0f, distance - 100.0f, 1010.0f}, size, colour};
}

struct moments_t {
  double weight = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
  int covered = 0;  // pixels with any light
  double radius() const { return std::sqrt(xx + yy); }
  // Smaller over larger principal second moment: 1 for a disc.
  double roundness() const {
    const double mean = (xx + yy) / 2, d = std::sqrt((xx - yy) * (xx - yy) / 4 + xy * xy);
    return (mean - d) / (mean + d);
  }
  // Angle of the larger principal axis, from +x.
  double axis() const { return 0.5 * std::atan2(2 * xy, xx - yy); }
};

class night_look : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    gl_extloader_init();
    m_frames = std::make_unique<look_frames>("night", W, H);
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_frames.reset();
  }

  hokuva::night_look_t& night() { return dynamic_cast<hokuva::night_look_t&>(m_frames->look()); }

  // The light of the last frame before the tone map: RGBA floats, alpha the
  // stars' intensity alone (the sky adds none).
  std::vector<float> scene() {
    std::vector<float> light(static_cast<std::size_t>(W) * H * 4);
    glBindTexture(GL_TEXTURE_2D, night().scene().texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, light.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return light;
  }

  // Alpha-weighted moments of the stars' light about its centroid.
  static moments_t moments(const std::vector<float>& light) {
    moments_t m;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double a = light[(static_cast<std::size_t>(y) * W + x) * 4 + 3];
        if (a <= 0) continue;
        ++m.covered;
        m.weight += a;
        m.x += a * x;
        m.y += a * y;
      }
    m.x /= m.weight;
    m.y /= m.weight;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double a = light[(static_cast<std::size_t>(y) * W + x) * 4 + 3];
        if (a <= 0) continue;
        m.xx += a * (x - m.x) * (x - m.x);
        m.yy += a * (y - m.y) * (y - m.y);
        m.xy += a * (x - m.x) * (y - m.y);
      }
    m.xx /= m.weight;
    m.yy /= m.weight;
    m.xy /= m.weight;
    return m;
  }

  // All the red light of a frame (the sky's included).
  static double red_light(const std::vector<float>& light) {
    double sum = 0;
    for (std::size_t k = 0; k < light.size(); k += 4) sum += light[k];
    return sum;
  }

  static const unsigned char* pixel(const std::vector<unsigned char>& p, int x, int y) {
    return &p[(static_cast<std::size_t>(y) * W + x) * 4];
  }
  static int brightest(const unsigned char* p) { return std::max({p[0], p[1], p[2]}); }

  test_support::gl_window m_window{64, 64};
  std::unique_ptr<look_frames> m_frames;
};

TEST_F(night_look, sky_is_black_over_a_faint_horizon_and_a_dark_ground) {
  const std::vector<unsigned char> sky = m_frames->still({});
  // The camera looks level: the horizon is the middle row, the ground below.
  int top = 0, bottom = 255;
  for (int y = H * 3 / 4; y < H; ++y)
    for (int x = 0; x < W; ++x) top = std::max(top, brightest(pixel(sky, x, y)));
  for (int y = 0; y < H / 4; ++y)
    for (int x = 0; x < W; ++x) bottom = std::min(bottom, brightest(pixel(sky, x, y)));
  const int horizon = brightest(pixel(sky, W / 2, H / 2));
  EXPECT_LE(top, 2) << "the upper quarter of the sky is black";
  EXPECT_GT(bottom, top) << "the ground is told apart from the sky";
  EXPECT_LE(bottom, 16) << "the ground is dark";
  EXPECT_GT(horizon, bottom + 4) << "a faint horizon";
  EXPECT_LT(horizon, 48) << "a faint horizon";
}

// Body stars of the built-in show's burst, drawn one at a time, still.
TEST_F(night_look, a_bursts_stars_are_round) {
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  std::vector<primitive_t> points;
  hokuva::evaluate_literal(show, 3.0f, points);
  std::vector<primitive_t> bodies;
  for (const primitive_t& p : points)
    if (p.size == 25.0f) bodies.push_back(p);
  ASSERT_GE(bodies.size(), 150u);
  int seen = 0;
  for (std::size_t k = 0; k < bodies.size(); k += 23) {
    SCOPED_TRACE(k);
    m_frames->still({bodies[k]});
    const std::vector<float> light = scene();
    const moments_t m = moments(light);
    if (m.covered == 0 || m.x < 20 || m.x > W - 20 || m.y < 20 || m.y > H - 20) continue;  // cut by the edge
    ++seen;
    EXPECT_GT(m.covered, 10);
    // A few pixels across: the pixel grid alone makes them a little uneven.
    EXPECT_GT(m.roundness(), 0.9);
    // The lit pixels are the disc of their own area, give or take its rim.
    const double r = std::sqrt(m.covered / M_PI);
    int inside = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (light[(static_cast<std::size_t>(y) * W + x) * 4 + 3] > 0)
          inside += std::hypot(x - m.x, y - m.y) <= r + 0.75;
    EXPECT_GT(inside, 0.97 * m.covered);
  }
  EXPECT_GE(seen, 4);
}

TEST_F(night_look, a_stars_footprint_grows_as_it_comes_closer_within_a_range) {
  struct row {
    float distance;
    double radius_vs_80;  // the footprint's radius relative to distance 80
  };
  // Core diameters 3.1, 5.0 and 8.4 pixels follow 1 / distance; nearer than
  // that the core stays at its largest, 10 pixels.
  const row rows[] = {{80.0f, 1.0}, {50.0f, 1.6}, {30.0f, 80.0 / 30.0}};
  m_frames->still({ahead(80.0f, 25.0f)});
  const double base = moments(scene()).radius();
  double previous = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.distance);
    m_frames->still({ahead(r.distance, 25.0f)});
    const double radius = moments(scene()).radius();
    EXPECT_GT(radius, previous);
    EXPECT_NEAR(radius / base, r.radius_vs_80, 0.1 * r.radius_vs_80);
    previous = radius;
  }
  m_frames->still({ahead(15.0f, 25.0f)});
  const double clamped_a = moments(scene()).radius();
  m_frames->still({ahead(10.0f, 25.0f)});
  EXPECT_NEAR(moments(scene()).radius(), clamped_a, 0.02 * clamped_a) << "the largest size";
}

TEST_F(night_look, a_star_centred_beyond_the_screens_edge_still_lights_its_part_on_the_screen) {
  // Where one show unit sideways moves the star on the screen.
  const float distance = 30.0f;
  const primitive_t centred = ahead(distance, 25.0f);
  primitive_t beside = centred;
  beside.position.x += 1.0f;
  m_frames->still({centred});
  const std::vector<float> whole = scene();
  const moments_t m = moments(whole);
  m_frames->still({beside});
  const double pixels_per_unit = moments(scene()).x - m.x;
  ASSERT_GT(std::abs(pixels_per_unit), 1.0);

  // Its centre a third of its footprint's radius beyond the left edge.
  const double reach = std::sqrt(m.covered / M_PI);
  const double shift = -reach / 3 - m.x;
  primitive_t cut = centred;
  cut.position.x += static_cast<float>(shift / pixels_per_unit);
  m_frames->still({cut});
  const std::vector<float> light = scene();
  double on_screen = 0, expected = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::size_t k = (static_cast<std::size_t>(y) * W + x) * 4 + 3;
      on_screen += light[k];
      // The on-screen pixel nearest to where this one lands.
      if (x + shift >= -0.5) expected += whole[k];
    }
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(on_screen / expected, 1.0, 0.15);
}

TEST_F(night_look, bloom_lights_pixels_no_sprite_covers) {
  const primitive_t star = ahead(50.0f, 25.0f, {1.0f, 0.9f, 0.6f, 1.0f});
  night().settings().bloom_strength = 0.0f;
  const std::vector<unsigned char> plain = m_frames->still({star});
  night().settings() = {};
  const std::vector<unsigned char> bloomed = m_frames->still({star});
  const std::vector<float> light = scene();
  const moments_t m = moments(light);

  int uncovered_lit = 0, checked = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double d = std::hypot(x + 0.5 - m.x, y + 0.5 - m.y);
      if (d < 12 || d > 24) continue;
      ASSERT_EQ(light[(static_cast<std::size_t>(y) * W + x) * 4 + 3], 0.0f) << "no sprite reaches " << d;
      ++checked;
      if (brightest(pixel(bloomed, x, y)) >= brightest(pixel(plain, x, y)) + 3) ++uncovered_lit;
    }
  ASSERT_GT(checked, 1000);
  EXPECT_GT(uncovered_lit, checked * 9 / 10);
}

TEST_F(night_look, tone_map_keeps_a_dense_red_bursts_hue) {
  const libgr::color3a_t red{1.0f, 0.25f, 0.1f, 1.0f};
  std::vector<primitive_t> burst;
  // 400 stars within a few pixels of each other.
  for (int i = 0; i < 400; ++i) {
    primitive_t p = ahead(50.0f, 25.0f, red);
    p.position.x += 0.05f * static_cast<float>(i % 20 - 10);
    p.position.z += 0.05f * static_cast<float>(i / 20 - 10);
    burst.push_back(p);
  }
  const std::vector<unsigned char> picture = m_frames->still(burst);
  const std::vector<float> light = scene();
  std::size_t peak = 0;
  for (std::size_t k = 0; k < light.size(); k += 4)
    if (light[k] > light[peak]) peak = k;
  ASSERT_GT(light[peak + 1], 1.0f) << "green light alone would clip: the burst is dense";

  int white = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* p = pixel(picture, x, y);
      if (std::min({p[0], p[1], p[2]}) > 200) ++white;
      if (p[0] > 100) {
        ASSERT_GT(p[0], p[1] + 40) << x << "," << y;
        ASSERT_GE(p[1], p[2]) << x << "," << y;
      }
    }
  EXPECT_EQ(white, 0);
  const unsigned char* centre = &picture[peak];
  EXPECT_EQ(centre[0], 255);
  EXPECT_LT(centre[1], 180);
}

// A star moving across the view draws its trail along its motion, as long
// as the trail time (or a frame, if longer); a rising shell trails a tail
// that fades away from it.
TEST_F(night_look, motion_draws_a_trail_along_the_screen_motion) {
  primitive_t star = ahead(50.0f, 25.0f);
  const motion_t sideways{{30.0f, 0.0f, 0.0f}, 0.0f};
  m_frames->look().update(&star, &sideways, 1);
  m_frames->look().render(m_frames->frame(1, 1.0f / 60.0f));
  const moments_t trail = moments(scene());
  night().settings().trail_time *= 2.0f;
  m_frames->look().render(m_frames->frame(1, 1.0f / 60.0f));
  const moments_t longer = moments(scene());
  night().settings().trail_time = 0.0f;
  m_frames->look().render(m_frames->frame(1, 1.0f / 60.0f));
  const moments_t one_frame = moments(scene());
  m_frames->look().render(m_frames->frame(1, 1.0f / 30.0f));
  const moments_t two_frames = moments(scene());
  EXPECT_LT(trail.roundness(), 0.5);
  EXPECT_LT(std::fabs(std::sin(trail.axis())), 0.05) << "along x on screen";
  EXPECT_GT(std::sqrt(longer.xx), 1.5 * std::sqrt(trail.xx));
  EXPECT_GT(std::sqrt(trail.xx), 1.5 * std::sqrt(one_frame.xx));
  EXPECT_GT(std::sqrt(two_frames.xx), 1.3 * std::sqrt(one_frame.xx));
  night().settings() = {};

  const motion_t rising{{0.0f, 0.0f, 15.0f}, 1.0f};
  m_frames->look().update(&star, &rising, 1);
  m_frames->look().render(m_frames->frame(1, 1.0f / 60.0f));
  const std::vector<float> light = scene();
  const moments_t tail = moments(light);
  EXPECT_LT(std::fabs(std::cos(tail.axis())), 0.05) << "vertical";
  // Head at the top of the light; the tail below it fades.
  const int x = W / 2;
  auto alpha = [&](int y) { return light[(static_cast<std::size_t>(y) * W + x) * 4 + 3]; };
  int head = 0;
  for (int y = 0; y < H; ++y)
    if (alpha(y) > alpha(head)) head = y;
  EXPECT_GT(head, tail.y) << "the light lies below the head";
  EXPECT_GT(alpha(head - 10), alpha(head - 30));
  EXPECT_GT(alpha(head - 30), 0.0f);
}

// Points on a star's trail (a negative shell mark: the seconds back their
// line reaches) draw one unbroken line through each other, of their own
// light along its length, without a star's head; a long exposure leaves
// them to the stars' own paths.
TEST_F(night_look, trail_points_draw_one_unbroken_line_without_heads) {
  const float reach = 0.5f;
  std::vector<primitive_t> trail;
  std::vector<motion_t> motion;
  for (int k = 0; k < 3; ++k) {
    primitive_t p = ahead(50.0f, 10.0f, {0.6f, 0.6f, 0.6f, 1.0f});
    p.position.x -= 4.0f * k;
    trail.push_back(p);
    motion.push_back({{4.0f / reach, 0.0f, 0.0f}, -reach});  // back to the next point
  }
  m_frames->look().update(trail.data(), motion.data(), trail.size());
  m_frames->look().render(m_frames->frame(trail.size(), 1.0f / 60.0f));
  const std::vector<float> light = scene();
  const moments_t m = moments(light);
  EXPECT_LT(std::fabs(std::sin(m.axis())), 0.05) << "along x on screen";
  const int row = static_cast<int>(std::lround(m.y));
  auto alpha = [&](int x) { return light[(static_cast<std::size_t>(row) * W + x) * 4 + 3]; };
  int left = W, right = -1;
  float most = 0.0f;
  for (int x = 0; x < W; ++x)
    if (alpha(x) > 0.0f) {
      left = std::min(left, x);
      right = std::max(right, x);
      most = std::max(most, alpha(x));
    }
  ASSERT_GT(right - left, 40) << "12 units of line at 50 units";
  // Unbroken, and as bright at its young end as along it: no head.
  for (int x = left + 3; x <= right - 3; ++x) EXPECT_GT(alpha(x), 0.5f * most) << x;
  EXPECT_LT(alpha(right - 3), 1.2f * alpha((left + right) / 2));

  // Held, frames of trail points add no light to what the exposure holds.
  m_frames->look().begin_exposure(W, H);
  m_frames->look().update(trail.data(), motion.data(), trail.size());
  m_frames->look().render(m_frames->frame(trail.size(), 1.0f / 60.0f));
  const std::vector<float> held = scene();
  for (int i = 0; i < 3; ++i) m_frames->look().render(m_frames->frame(trail.size(), 1.0f / 60.0f));
  const std::vector<float> later = scene();
  float added = 0.0f;
  for (std::size_t k = 3; k < held.size(); k += 4) added = std::max(added, later[k] - held[k]);
  EXPECT_EQ(added, 0.0f);
  m_frames->look().end_exposure();
}

// A long exposure gathers light as film does: it starts from the picture of
// the moment, and a star that stays put adds the same light every frame
// after it, so its pixels hold the sum; the sky around it stays as dark
// however long the exposure lasts.
TEST_F(night_look, long_exposure_gathers_the_light_of_every_frame) {
  const primitive_t star = ahead(50.0f, 25.0f);
  m_frames->look().begin_exposure(W, H);
  EXPECT_TRUE(m_frames->look().exposing());
  m_frames->still({star});
  const std::vector<float> one = scene();
  std::size_t centre = 0;
  for (std::size_t k = 3; k < one.size(); k += 4)
    if (one[k] > one[centre]) centre = k;
  ASSERT_GT(one[centre], 0.0f);
  m_frames->still({star});
  const float added = scene()[centre] - one[centre];
  EXPECT_GT(added, 0.5f * one[centre]);
  for (int i = 0; i < 7; ++i) m_frames->still({star});
  EXPECT_NEAR(scene()[centre], one[centre] + 8.0f * added, 0.01 * 8.0f * added);
  std::size_t lit_once = 0, lit_after = 0;
  const std::vector<float> nine = scene();
  for (std::size_t k = 3; k < one.size(); k += 4) {
    lit_once += one[k] > 0.0f;
    lit_after += nine[k] > 0.0f;
  }
  EXPECT_EQ(lit_after, lit_once) << "no light beyond the star's own pixels";

  // Moved: the first place keeps its light, the trail joins the second.
  primitive_t moved = star;
  moved.position.x += 5.0f;
  m_frames->still({moved});
  const moments_t both = moments(scene());
  EXPECT_LT(both.roundness(), 0.5);

  m_frames->look().end_exposure();
  EXPECT_FALSE(m_frames->look().exposing());
  m_frames->still({moved});
  EXPECT_GT(moments(scene()).roundness(), 0.97) << "the normal picture returns";
}

}  // namespace
}  // namespace render_test
