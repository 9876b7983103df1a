// The night look draws only the parts of the picture near light and copies
// the sky it keeps aside elsewhere: its pixels are those of every pass run
// over the whole picture, frame after frame, while the camera moves and
// light adds up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/evaluate_motion.h"
#include "night_look.h"
#include "libgr/vecmath.h"
#include "look_frames.h"
#include "test_support/gl_window.h"

namespace render_test {
namespace {

using hokuva::motion_t;
using hokuva::primitive_t;

// The same frames through a look that draws in parts and one that draws
// every pass over the whole picture.
class night_parts {
 public:
  night_parts(int w, int h) : m_parts("night", w, h), m_whole("night", w, h) {
    night(m_whole).settings().only_near_light = false;
  }

  static hokuva::night_look_t& night(look_frames& f) { return dynamic_cast<hokuva::night_look_t&>(f.look()); }

  // Draws the points in both, the camera tilted up by tilt radians; the
  // number of pixels that differ.
  std::size_t differing(const std::vector<primitive_t>& points, const std::vector<motion_t>* motion, float tilt = 0.0f,
                        float dt = 1.0f / 60.0f) {
    std::vector<unsigned char> pictures[2];
    look_frames* looks[2] = {&m_parts, &m_whole};
    for (int k = 0; k < 2; ++k) {
      looks[k]->look().update(points.data(), motion ? motion->data() : nullptr, points.size());
      hokuva::frame_input_t f = looks[k]->frame(points.size(), dt);
      const float c = std::cos(tilt), s = std::sin(tilt);
      const libgr::matrix3w_t turn{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
      f.model = f.model * turn;
      glBindFramebuffer(GL_FRAMEBUFFER, looks[k]->fbo());
      looks[k]->look().render(f);
      pictures[k] = looks[k]->read();
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pictures[0].size(); i += 4)
      if (pictures[0][i] != pictures[1][i] || pictures[0][i + 1] != pictures[1][i + 1] ||
          pictures[0][i + 2] != pictures[1][i + 2])
        ++differ;
    return differ;
  }

  std::size_t show_at(std::vector<hokuva::firework_t>& show, float t, float tilt = 0.0f) {
    std::vector<primitive_t> points;
    std::vector<motion_t> motion;
    hokuva::evaluate_literal(show, t, points);
    hokuva::evaluate_motion(show, t, motion);
    return differing(points, &motion, tilt);
  }

  void begin_exposure() {
    m_parts.look().begin_exposure(0, 0);
    m_whole.look().begin_exposure(0, 0);
  }

 private:
  look_frames m_parts;
  look_frames m_whole;
};

class night_in_parts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    gl_extloader_init();
  }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  test_support::gl_window m_window{64, 64};
};

TEST_F(night_in_parts, the_built_in_show_frame_after_frame_at_several_sizes) {
  // Sides that are multiples of the cells, sides that are not, and a
  // picture too small to glow.
  const int sizes[][2] = {{1280, 800}, {640, 400}, {333, 250}, {40, 30}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
    night_parts looks(size[0], size[1]);
    std::vector<hokuva::firework_t> show = look_frames::builtin_show();
    // Rising, bursting, falling, burnt out.
    for (float t : {0.3f, 1.0f, 1.9f, 2.0f, 2.1f, 2.5f, 3.0f, 4.5f, 6.0f, 8.0f, 11.5f, 1.0f})
      EXPECT_EQ(looks.show_at(show, t), 0u) << "at " << t << " s";
  }
}

TEST_F(night_in_parts, a_moving_camera_and_a_long_exposure) {
  night_parts looks(640, 400);
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  // A camera that moves every frame, then one held for a few frames at a
  // time and coming back: the sky kept aside follows it.
  for (int i = 0; i < 24; ++i) {
    const float tilt = i < 6 ? i * 0.02f : static_cast<float>((i / 3) % 3) * 0.02f;
    EXPECT_EQ(looks.show_at(show, 0.5f + i / 30.0f, tilt), 0u) << "frame " << i;
  }
  // Light adds up over the exposure, also where this frame has none, until
  // it is over most of the picture.
  looks.begin_exposure();
  for (int i = 0; i < 40; ++i) EXPECT_EQ(looks.show_at(show, 1.0f + i / 15.0f), 0u) << "exposure frame " << i;
}

TEST_F(night_in_parts, stars_behind_the_eye_far_off_the_screen_dark_or_not_numbers) {
  night_parts looks(640, 400);
  std::mt19937 random(12);
  std::uniform_real_distribution<float> spread(-400.0f, 400.0f), unit(0.0f, 1.0f), speed(-300.0f, 300.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<primitive_t> points;
    std::vector<motion_t> motion;
    // The camera stands at (0, -100, 1010) and looks along +y: some stars
    // are behind it, some beside it, some far ahead.
    for (int i = 0; i < 300; ++i) {
      points.push_back({{spread(random), spread(random) + 200.0f, 1010.0f + spread(random) / 2.0f},
                        1.0f + 40.0f * unit(random),
                        {unit(random), unit(random), unit(random), unit(random) < 0.2f ? 0.0f : unit(random)}});
      motion.push_back({{speed(random), speed(random), speed(random)}, unit(random) < 0.1f ? 1.0f : 0.0f});
    }
    if (round == 4) points[7].position.x = nan;
    if (round == 5) points[9].position.y = inf;
    EXPECT_EQ(looks.differing(points, &motion), 0u);
    EXPECT_EQ(looks.differing(points, nullptr), 0u) << "without motion";
  }
  EXPECT_EQ(looks.differing({}, nullptr), 0u) << "no stars: the sky alone";
}

// Any set of cells, as rectangles: each pixel of a marked cell in exactly
// one, no other pixel in any, the complement's the other pixels; widening
// by one cell marks the cells next to each.
TEST(night_region, rectangles_cover_the_marked_cells_once) {
  std::mt19937 random(5);
  const int cell = hokuva::night_region_t::s_cell;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    const int w = 1 + static_cast<int>(random() % 700), h = 1 + static_cast<int>(random() % 500);
    hokuva::night_region_t region;
    region.reset(w, h);
    const int cols = region.columns(), rows = region.rows();
    std::vector<char> marked(static_cast<std::size_t>(cols) * rows, 0);
    const unsigned density = random() % 101;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (random() % 100 < density) {
          region.mark_cell(c, r);
          marked[static_cast<std::size_t>(r) * cols + c] = 1;
        }
    const auto is_marked = [&](int c, int r) {
      return c >= 0 && r >= 0 && c < cols && r < rows && marked[static_cast<std::size_t>(r) * cols + c];
    };
    const auto covered = [w, h](const std::vector<hokuva::pixel_rect_t>& rects) {
      std::vector<int> count(static_cast<std::size_t>(w) * h);
      for (const hokuva::pixel_rect_t& q : rects) {
        EXPECT_TRUE(0 <= q.x0 && q.x0 < q.x1 && q.x1 <= w && 0 <= q.y0 && q.y0 < q.y1 && q.y1 <= h);
        for (int y = q.y0; y < q.y1; ++y)
          for (int x = q.x0; x < q.x1; ++x) ++count[static_cast<std::size_t>(y) * w + x];
      }
      return count;
    };
    const std::vector<int> in = covered(region.rectangles());
    const std::vector<int> out = covered(region.complement().rectangles());
    const std::vector<int> wide = covered(region.widened(1).rectangles());
    std::size_t wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t k = static_cast<std::size_t>(y) * w + x;
        const int c = x / cell, r = y / cell;
        bool next_to_marked = false;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) next_to_marked = next_to_marked || is_marked(c + dc, r + dr);
        if (in[k] != (is_marked(c, r) ? 1 : 0) || out[k] != 1 - in[k] || wide[k] != (next_to_marked ? 1 : 0)) ++wrong;
      }
    EXPECT_EQ(wrong, 0u);
    std::size_t count = 0;
    for (char m : marked) count += m ? 1 : 0;
    EXPECT_DOUBLE_EQ(region.share(), static_cast<double>(count) / static_cast<double>(marked.size()));
    EXPECT_EQ(region.empty(), count == 0);
    EXPECT_EQ(region.whole(), count == marked.size());
  }
}

}  // namespace
}  // namespace render_test
