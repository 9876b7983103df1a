// The audience's safety on the ground plan: distances to a line and to a
// closed area, a burst's way across the audience, the rules per calibre.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hokuva/script/site_safety.h"

namespace {

using namespace hokuva;

// A square of 100 m from (0, 0) to (100, 100); its closing edge is x = 0.
const audience_shape_t s_area{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true};
// The same points as a line: three edges, x = 0 left open.
const audience_shape_t s_line{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false};
const audience_shape_t s_none{};

struct distance_case_t {
  const char* name;
  const audience_shape_t* audience;
  ground_point_t at;
  double distance;
};

TEST(SiteSafety, DistanceToALineAndToAClosedArea) {
  const distance_case_t cases[] = {
      {"inside the area", &s_area, {50, 50}, 0.0},
      {"near the closing edge", &s_area, {-30, 50}, 30.0},
      {"the line leaves that edge open", &s_line, {-30, 50}, std::hypot(30.0, 50.0)},
      {"inside the line's outline is not inside", &s_line, {20, 50}, 50.0},
      {"past a corner", &s_area, {-30, -40}, 50.0},
      {"far from it", &s_area, {50, 400}, 300.0},
      {"no audience", &s_none, {0, 0}, -1.0},
  };
  for (const distance_case_t& c : cases) EXPECT_NEAR(audience_distance(*c.audience, c.at), c.distance, 1e-9) << c.name;
}

TEST(SiteSafety, AWayReachesTheAudienceWhenItCrossesOrEndsInside) {
  const audience_shape_t line{{{-100, -100}, {100, -100}}, false};
  EXPECT_TRUE(reaches_audience(line, {0, 0}, {0, -120})) << "past the line";
  EXPECT_TRUE(reaches_audience(line, {0, 0}, {0, -100})) << "onto it";
  EXPECT_FALSE(reaches_audience(line, {0, 0}, {0, -80})) << "short of it";
  EXPECT_FALSE(reaches_audience(line, {0, 0}, {150, -120})) << "round its end";
  EXPECT_TRUE(reaches_audience(s_area, {-50, 50}, {10, 50})) << "across the closing edge";
  EXPECT_FALSE(reaches_audience(s_line, {-50, 50}, {10, 50})) << "through the line's open side";
  EXPECT_TRUE(reaches_audience(s_area, {50, 50}, {60, 50})) << "within the area";
}

TEST(SiteSafety, DistancesPerCalibre) {
  EXPECT_DOUBLE_EQ(safety_distance_m(75), 63.0) << "70 ft per inch";
  EXPECT_DOUBLE_EQ(safety_distance_m(150), 126.0);
  EXPECT_DOUBLE_EQ(safety_distance_m(0), 22.86) << "75 ft without a calibre";
  EXPECT_DOUBLE_EQ(fallout_radius_m(100), 27.0) << "half of 45 ft per inch";
}

TEST(SiteSafety, AShotBreaksTheDistanceOrTheFalloutRule) {
  const audience_shape_t line{{{-300, -100}, {300, -100}}, false};
  safety_shot_t shot{"peony", "P", 100, {0, 0}, {0, 0}, 0};
  EXPECT_TRUE(shot_breaches(line, shot).empty()) << "upright, 100 m from an 84 m rule";
  shot.mortar = shot.burst = {0, -17};
  auto b = shot_breaches(line, shot);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rule, safety_rule_t::distance);
  EXPECT_DOUBLE_EQ(b[0].distance_m, 83.0);
  EXPECT_EQ(b[0].text, "position 'P' is 83.0 m from the audience, closer than the 84.0 m safety distance of a "
                       "100 mm peony");
  // Tilted 30 degrees: 21 m past the line.
  shot = {"peony", "P", 100, {0, 0}, {0, -121}, 30};
  b = shot_breaches(line, shot);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rule, safety_rule_t::fallout);
  EXPECT_TRUE(b[0].inside);
  EXPECT_EQ(b[0].distance_m, 0.0);
  shot.burst = {0, -74};  // 26 m short of it, within 27 m
  b = shot_breaches(line, shot);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].distance_m, 26.0, 1e-9);
  shot.burst = {0, 121};  // away from it
  EXPECT_TRUE(shot_breaches(line, shot).empty());
  shot.burst = {0, -121};
  EXPECT_TRUE(shot_breaches({}, shot).empty()) << "no audience, nothing to keep from";
  // A tilted comet acts at its position: one warning, the distance rule's.
  shot = {"comet", "P", 50, {0, -70}, {0, -70}, 20};
  b = shot_breaches(line, shot);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rule, safety_rule_t::distance);
}

}  // namespace
