// The motion of a frame's points against the evaluation itself: point for
// point, the velocity is the slope of the evaluated positions around t.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hokuva/show/evaluate_motion.h"
#include "test_evaluate_support.h"

namespace evaluate_test {
namespace {

using hokuva::film_t;
using hokuva::motion_t;

// The show is taken by value, so launch and burst flags the evaluation sets stay in the copy, and
// calls at neighbouring times cannot affect each other.
std::vector<primitive_t> points_at(std::vector<firework_t> show, float t) {
  std::vector<primitive_t> out;
  hokuva::evaluate_literal(show, t, out);
  return out;
}

// A shell with every kind of layer: a body, delayed layers in a row, a
// layer without ramps (the shell's own point) and a burnt-out layer.
std::vector<firework_t> mixed_show() {
  firework_t f;
  f.launchtime = 0.25f;
  f.position = {10.0f, -5.0f, 1000.0f};
  f.velocity = {3.0f, 1.0f, 22.0f};
  f.bursttime = 1.5f;
  f.size = 100.0f;
  f.drag = 0.9f;
  f.color = {1.0f, 1.0f, 1.0f, 1.0f};
  // Its 20 s outlast all the tested times, so the only ramp that ends during the test is the 0.05
  // s one in the last layer.
  const film_t long_film{20.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
  // Delays add up from layer to layer: with the burst at 0.25 + 1.5 = 1.75 s, the later layers
  // appear at 2.15, 2.45 and 2.55 s, and the last one is gone at 2.60 s.
  f.fires.push_back({{0.6f, 0.0f, 0.8f}, 30.0f, {{0.0f, 25.0f, 0.8f, {long_film}}, {0.4f, 12.0f, 0.7f, {long_film}},
                                               {0.3f, 12.0f, 0.95f, {long_film}}, {0.1f, 12.0f, 0.9f, {{0.05f, {}, {}}}}}});
  f.fires.push_back({{0.0f, -1.0f, 0.0f}, 10.0f, {{0.0f, 25.0f, 0.9f, {}}}});
  return {f};
}

struct show_case {
  const char* name;
  std::vector<firework_t> (*make)();
  std::vector<float> times;  // none near a layer appearing or burning out
};

class motion_of_points : public ::testing::TestWithParam<show_case> {};

// Takes a central difference of the literal positions at t - h and t + h and compares it with the
// reported velocity, pairing points by index.
TEST_P(motion_of_points, is_the_slope_of_the_evaluated_positions) {
  const std::vector<firework_t> show = GetParam().make();
  for (const float t : GetParam().times) {
    SCOPED_TRACE(t);
    std::vector<firework_t> copy = show;
    std::vector<motion_t> motion;
    hokuva::evaluate_motion(copy, t, motion);
    const std::vector<primitive_t> now = points_at(show, t);
    ASSERT_EQ(motion.size(), now.size());
    // A smaller step would magnify float rounding: near z = 1000 neighbouring floats lie about
    // 6e-5 apart, which divided by 2h = 1/256 is already 0.016 in the slope.
    const float h = 1.0f / 512.0f;
    const std::vector<primitive_t> before = points_at(show, t - h), after = points_at(show, t + h);
    // A layer appearing or burning out within h of t would change the count and shift the indices,
    // so that different points would be subtracted.
    ASSERT_EQ(before.size(), now.size());
    ASSERT_EQ(after.size(), now.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
      const double slope[3] = {(after[k].position.x - before[k].position.x) / (2.0 * h),
                               (after[k].position.y - before[k].position.y) / (2.0 * h),
                               (after[k].position.z - before[k].position.z) / (2.0 * h)};
      const float v[3] = {motion[k].velocity.x, motion[k].velocity.y, motion[k].velocity.z};
      // The fixed part absorbs rounding and the relative part the curvature of the path; a slope
      // of 20 may be off by 0.35.
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(v[c], slope[c], 0.15 + 0.01 * std::fabs(slope[c])) << k << "." << c;
    }
  }
}

// The mixed times fall between the layer changes; 2.58 and 2.62 lie on either side of the last
// layer's end at 2.60 s.
INSTANTIATE_TEST_SUITE_P(shows, motion_of_points,
                         ::testing::Values(show_case{"built_in", default_show, {0.5f, 1.75f, 2.2f, 3.01f, 6.3f}},
                                           show_case{"mixed_layers", mixed_show, {0.3f, 1.0f, 2.0f, 2.2f, 2.37f, 2.58f, 2.62f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(point_motion, marks_only_shells_still_rising) {
  const std::vector<firework_t> show = default_show();
  struct row {
    float t;
    std::size_t points;
    bool shell;
  };
  // The default shell bursts at 2 s, so 1.99 is still a lone rising shell and 2.5 has only star
  // and spark points.
  for (const row& r : {row{-1.0f, 0, false}, row{1.0f, 1, true}, row{1.99f, 1, true}, row{2.5f, 0, false}}) {
    std::vector<motion_t> motion;
    hokuva::evaluate_motion(show, r.t, motion);
    // Zero points in a row means no exact count is given; after the burst a lower bound makes sure
    // the loop below has marks to check.
    if (r.points) {
      ASSERT_EQ(motion.size(), r.points) << r.t;
    } else if (r.t > 0) {
      ASSERT_GT(motion.size(), 100u) << r.t;
    }
    for (const motion_t& m : motion) EXPECT_EQ(m.shell, r.shell ? 1.0f : 0.0f) << r.t;
  }
}

// A spark held where its star left it (damping base 0) stands still, and
// gives the velocity its star had as it left it: the path it glows along.
TEST(point_motion, a_held_spark_gives_its_stars_velocity_when_it_was_left) {
  const film_t film{5.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
  firework_t f;
  f.drag = 0.9f;
  f.fires.push_back({{0.6f, 0.0f, 0.8f}, 30.0f, {{0.0f, 25.0f, 0.8f, {film}}}});
  // Spark k is due at 0.125 k seconds, so at 0.9 s the seventh (0.875) is out and the eighth (1.0)
  // is not. Index 0 is the star and index k is spark k.
  for (int k = 0; k < 8; ++k) f.fires[0].powders.push_back({0.125f, 12.0f, 0.0f, {film}});
  const std::vector<firework_t> show{f};
  constexpr float t = 0.9f;
  std::vector<motion_t> motion;
  hokuva::evaluate_motion(show, t, motion);
  ASSERT_EQ(motion.size(), 8u) << "the star and the seven sparks left by then";
  // The later time, 0.91 s, is also before the eighth spark, so both lists hold the same points in
  // the same order.
  const std::vector<primitive_t> now = points_at(show, t), later = points_at(show, t + 0.01f);
  for (std::size_t k = 1; k < motion.size(); ++k) {
    ASSERT_EQ(now[k].position.z, later[k].position.z) << "held still " << k;
    std::vector<motion_t> star;
    // Evaluates the show again at the moment spark k was left, when point 0 is the star itself.
    // Multiples of 0.125 are exact in float, which allows the tight comparison below.
    hokuva::evaluate_motion(show, 0.125f * static_cast<float>(k), star);
    ASSERT_FALSE(star.empty());
    EXPECT_FLOAT_EQ(motion[k].velocity.x, star[0].velocity.x) << k;
    EXPECT_FLOAT_EQ(motion[k].velocity.z, star[0].velocity.z) << k;
    EXPECT_EQ(motion[k].shell, 0.0f);
  }
}

TEST(point_motion, stays_finite_for_drags_of_zero_and_one) {
  struct row {
    float drag;
    libgr::direction3_t velocity;  // at one second after the launch
  };
  // With base 0 the damping factor 0^s wipes out all motion; with base 1 there is no damping,
  // leaving plain free fall, 20 - 9.8 = 10.2 upwards after one second. The logarithm of the base,
  // which a slope of d^s brings in, is infinite at 0.
  for (const row& r : {row{0.0f, {0.0f, 0.0f, 0.0f}}, row{1.0f, {2.0f, 0.0f, 20.0f - 9.8f}}}) {
    firework_t f;
    f.velocity = {2.0f, 0.0f, 20.0f};
    // Keeps the shell unburst at one second, so it is the single point expected.
    f.bursttime = 5.0f;
    f.drag = r.drag;
    std::vector<motion_t> motion;
    hokuva::evaluate_motion({f}, 1.0f, motion);
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_NEAR(motion[0].velocity.x, r.velocity.x, 1e-5) << r.drag;
    EXPECT_NEAR(motion[0].velocity.y, r.velocity.y, 1e-5) << r.drag;
    EXPECT_NEAR(motion[0].velocity.z, r.velocity.z, 1e-4) << r.drag;
  }
}

}  // namespace
}  // namespace evaluate_test
