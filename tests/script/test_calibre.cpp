// Calibre rules measured on the evaluated show: height and time of the
// burst, the spread of the stars, and stars that go out above the ground.
#include <cmath>

#include "script_fixture.h"

namespace {

using namespace script_test;

constexpr float cue_time = 20.0f;

class Calibre : public ::testing::TestWithParam<int> {};

TEST_P(Calibre, PeonyBurstsAtTheRulesHeightTimeAndSize) {
  const int caliber = GetParam();
  const auto c = compile(single_cue("peony", cue_time, "caliber = " + std::to_string(caliber)));
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  auto show = raised(c.show);
  ASSERT_EQ(show.size(), 1u);
  const std::size_t stars = show[0].fires.size();

  // Still one rising point half a millisecond before the cue, stars after.
  EXPECT_EQ(points_at(show, cue_time - 0.0005f).size(), 1u);
  const auto burst = points_at(show, cue_time + 0.0005f);
  ASSERT_EQ(burst.size(), stars);
  double z = 0.0;
  for (const auto& p : burst) z += p.position.z;
  const double height = z / burst.size() - ground;
  EXPECT_NEAR(height, 1.2 * caliber, 0.03 * 1.2 * caliber);

  // The shell tops out at its burst: it has almost stopped rising.
  const float before = points_at(show, cue_time - 0.25f).at(0).position.z;
  const float last = points_at(show, cue_time - 0.001f).at(0).position.z;
  EXPECT_LT(before, last);
  EXPECT_LT(last - before, 0.01 * height);

  // The widest spread of the stars, west to east, while they burn.
  double widest = 0.0;
  float lowest = 1e9f;
  std::size_t visible = 0;
  for (float t = cue_time + 0.01f; t < cue_time + 15.0f; t += 0.02f) {
    const auto points = points_at(show, t);
    if (points.empty()) break;
    visible = points.size();
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : points) {
      lo = std::min(lo, p.position.x);
      hi = std::max(hi, p.position.x);
      lowest = std::min(lowest, p.position.z);
    }
    widest = std::max(widest, static_cast<double>(hi - lo));
  }
  EXPECT_GT(visible, 0u);
  EXPECT_NEAR(widest, 0.54 * caliber, 0.15 * 0.54 * caliber);
  EXPECT_GT(lowest, ground);
  EXPECT_TRUE(points_at(show, cue_time + 15.0f).empty());
}

INSTANTIATE_TEST_SUITE_P(FiftyToThreeHundred, Calibre,
                         ::testing::Values(50, 75, 100, 125, 150, 175, 200, 250, 300),
                         [](const auto& info) { return std::to_string(info.param) + "mm"; });

TEST(TiltedMortar, BurstsDownRangeByTheExpectedDistance) {
  struct case_t {
    double angle, azimuth;
  };
  for (const case_t k : {case_t{20, 90}, case_t{15, 0}, case_t{30, 225}}) {
    SCOPED_TRACE(std::to_string(k.angle) + " degrees toward " + std::to_string(k.azimuth));
    const auto upright = compile(single_cue("peony", cue_time, "caliber = 150"));
    const auto tilted = compile(single_cue("peony", cue_time,
                                           "caliber = 150\nangle = " + std::to_string(k.angle) +
                                               "\nazimuth = " + std::to_string(k.azimuth)));
    ASSERT_TRUE(upright.ok && tilted.ok);
    auto show = raised(tilted.show);
    auto straight = raised(upright.show);
    const auto b = points_at(show, cue_time + 0.0005f);
    const auto u = points_at(straight, cue_time + 0.0005f);
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(u.empty());
    double x = 0, y = 0, z = 0, uz = 0;
    for (const auto& p : b) x += p.position.x, y += p.position.y, z += p.position.z;
    for (const auto& p : u) uz += p.position.z;
    x /= b.size(), y /= b.size(), z /= b.size(), uz /= u.size();

    // The same height; down range, the shell's horizontal flight at
    // tan(angle) times its upward speed, damped as its rise is.
    EXPECT_NEAR(z, uz, 0.01 * (uz - ground));
    const double T = straight[0].bursttime;
    const double rise = straight[0].velocity.z * T * std::pow(0.95, T);
    const double expected = std::tan(k.angle * M_PI / 180.0) * rise;
    const double a = k.azimuth * M_PI / 180.0;
    EXPECT_NEAR(x, expected * std::sin(a), 0.01 * expected + 0.05);
    EXPECT_NEAR(y, expected * std::cos(a), 0.01 * expected + 0.05);
    EXPECT_NEAR(tilted.script.cues[0].burst.x, x, 0.2);
    EXPECT_NEAR(tilted.script.cues[0].burst.y, y, 0.2);
    EXPECT_EQ(tilted.script.cues[0].angle, static_cast<float>(k.angle));
  }
}

}  // namespace
