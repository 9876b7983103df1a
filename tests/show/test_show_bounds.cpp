// The show bounds against the evaluation itself: every point drawn at any
// time lies in the box, the box is no larger than the points need, and the
// show draws nothing after its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/sample.h"
#include "hokuva/show/show_bounds.h"

namespace {

struct named_show {
  std::string name;
  std::vector<hokuva::firework_t> show;
};

std::vector<named_show> shows() {
  std::vector<named_show> list;
  auto add = [&](const char* name, auto build) {
    named_show s{name, {}};
    build(s.show);
    hokuva::raise_for_playing(s.show);
    list.push_back(std::move(s));
  };
  add("susuki", hokuva::makesusuki);
  add("miniexhibition", hokuva::makeminiexhibition);
  add("random", hokuva::makerandom);
  add("blink", hokuva::makeblink);
  add("single", hokuva::makesingle);
  // Spark delays that shrink: a later spark comes due before an earlier one.
  add("shrinking delays", [](std::vector<hokuva::firework_t>& show) {
    hokuva::makesimple(show, 30.0f, {1, 0, 0, 1});
    show[0].velocity = {5, 3, 25};
    for (auto& g : show[0].fires) {
      const hokuva::powder_t spark{0.0f, 10.0f, 0.9f, {{0.5f, {1, 1, 1, 1}, {0, 0, 0, 1}}}};
      for (float delay : {1.5f, 0.25f, 0.75f, 0.1f}) {
        g.powders.push_back(spark);
        g.powders.back().delay = delay;
      }
    }
  });
  return list;
}

float sample_end(const hokuva::show_bounds_t& b) { return b.end + 1.0f; }

TEST(ShowBounds, HoldEveryPointTheShowDrawsAndNoMore) {
  for (named_show& s : shows()) {
    const hokuva::show_bounds_t bounds = hokuva::compute_show_bounds(s.show);
    ASSERT_TRUE(bounds.any) << s.name;
    EXPECT_FALSE(bounds.endless) << s.name;
    hokuva::evaluator_t evaluator;
    evaluator.reset(s.show);
    std::vector<hokuva::primitive_t> points;
    libgr::box3_t seen{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    float last_drawn = -1.0f;
    const auto& b = bounds.box;
    // Every 1/64 s: each point within a hair of the box (the box is computed
    // in double, the points in float).
    for (float t = bounds.begin; t <= sample_end(bounds); t += 1.0f / 64) {
      evaluator.evaluate(s.show, t, points);
      if (!points.empty()) last_drawn = t;
      for (const auto& p : points) {
        const float slack = 1e-3f * (1.0f + std::abs(p.position.z));
        ASSERT_TRUE(p.position.x >= b.p0.x - slack && p.position.x <= b.p1.x + slack &&
                    p.position.y >= b.p0.y - slack && p.position.y <= b.p1.y + slack &&
                    p.position.z >= b.p0.z - slack && p.position.z <= b.p1.z + slack)
            << s.name << " at " << t << ": " << p.position.x << " " << p.position.y << " " << p.position.z;
        seen.p0 = {std::min(seen.p0.x, p.position.x), std::min(seen.p0.y, p.position.y),
                   std::min(seen.p0.z, p.position.z)};
        seen.p1 = {std::max(seen.p1.x, p.position.x), std::max(seen.p1.y, p.position.y),
                   std::max(seen.p1.z, p.position.z)};
      }
    }
    // Sampling misses at most a 64th of a second of motion at each face.
    const float reach = 0.03f * std::max({b.p1.x - b.p0.x, b.p1.y - b.p0.y, b.p1.z - b.p0.z, 1.0f});
    EXPECT_NEAR(seen.p0.x, b.p0.x, reach) << s.name;
    EXPECT_NEAR(seen.p0.y, b.p0.y, reach) << s.name;
    EXPECT_NEAR(seen.p0.z, b.p0.z, reach) << s.name;
    EXPECT_NEAR(seen.p1.x, b.p1.x, reach) << s.name;
    EXPECT_NEAR(seen.p1.y, b.p1.y, reach) << s.name;
    EXPECT_NEAR(seen.p1.z, b.p1.z, reach) << s.name;
    EXPECT_LE(last_drawn, bounds.end) << s.name << ": nothing after the end";
    EXPECT_GT(last_drawn, bounds.end - 0.05f) << s.name << ": the end is the last point's";
  }
}

// The burst region: every star of a shell's first seconds after its burst
// while above the ground, inside the box, never below the ground.
TEST(ShowBounds, TheBurstRegionHoldsTheOpeningBurstsAboveTheGround) {
  for (named_show& s : shows()) {
    const hokuva::show_bounds_t bounds = hokuva::compute_show_bounds(s.show);
    ASSERT_TRUE(bounds.any_bursts) << s.name;
    const auto& r = bounds.bursts;
    const auto& b = bounds.box;
    EXPECT_EQ(bounds.ground, hokuva::ground_height(s.show)) << s.name;
    EXPECT_GE(r.p0.z, bounds.ground) << s.name;
    EXPECT_TRUE(r.p0.x >= b.p0.x && r.p0.y >= b.p0.y && r.p0.z >= b.p0.z && r.p1.x <= b.p1.x &&
                r.p1.y <= b.p1.y && r.p1.z <= b.p1.z)
        << s.name;
    for (const hokuva::firework_t& f : s.show) {
      std::vector<hokuva::firework_t> one{f};
      hokuva::evaluator_t evaluator;
      evaluator.reset(one);
      std::vector<hokuva::primitive_t> points;
      const float burst = f.launchtime + f.bursttime;
      for (float u = 1.0f / 16; u < hokuva::burst_spread_time; u += 1.0f / 16) {
        evaluator.evaluate(one, burst + u, points);
        for (const auto& p : points) {
          if (p.position.z < bounds.ground) continue;
          const float slack = 1e-3f * (1.0f + std::abs(p.position.z));
          ASSERT_TRUE(p.position.x >= r.p0.x - slack && p.position.x <= r.p1.x + slack &&
                      p.position.y >= r.p0.y - slack && p.position.y <= r.p1.y + slack &&
                      p.position.z >= r.p0.z - slack && p.position.z <= r.p1.z + slack)
              << s.name << " at " << burst + u << ": " << p.position.x << " " << p.position.y << " "
              << p.position.z;
        }
      }
    }
  }
}

TEST(ShowBounds, TheBurstRegionLeavesOutTheStarsFallingAfterwards) {
  std::vector<hokuva::firework_t> show;
  hokuva::makeminiexhibition(show);
  hokuva::raise_for_playing(show);
  const hokuva::show_bounds_t bounds = hokuva::compute_show_bounds(show);
  // The box reaches down to where the stars fall; the bursts open well above it.
  EXPECT_GT(bounds.bursts.p0.z - bounds.box.p0.z, 10.0f) << bounds.bursts.p0.z << " " << bounds.box.p0.z;
}

TEST(ShowBounds, KnowTheBuiltInShowsTimes) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesusuki(show);
  hokuva::raise_for_playing(show);
  const auto b = hokuva::compute_show_bounds(show);
  EXPECT_EQ(b.begin, 0.0f);
  EXPECT_FLOAT_EQ(b.end, 12.25f) << "the last spark goes out 10.25 s after the burst";
  EXPECT_GT(b.box.p1.z, 1018.4f) << "above the burst point";
  EXPECT_LT(b.box.p0.z, 1000.0f) << "the stars fall below the launch point";
}

TEST(ShowBounds, AShellMarkerBurnsForGoodWithinAHorizon) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 10.0f, {1, 1, 1, 1});
  show[0].fires[0].powders.insert(show[0].fires[0].powders.begin(), hokuva::powder_t{0.0f, 5.0f, 1.0f, {}});
  const auto b = hokuva::compute_show_bounds(show);
  EXPECT_TRUE(b.endless);
  EXPECT_TRUE(b.any);
}

TEST(ShowBounds, AShowThatDrawsNothingHasNone) {
  std::vector<hokuva::firework_t> nothing(1);  // no rising point, no stars
  for (const auto& show : {std::vector<hokuva::firework_t>{}, nothing}) {
    const auto b = hokuva::compute_show_bounds(show);
    EXPECT_FALSE(b.any);
    EXPECT_EQ(b.end, 0.0f);
  }
}

}  // namespace
