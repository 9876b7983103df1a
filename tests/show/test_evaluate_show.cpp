// The default show's timeline, frame by frame, through both evaluations.
#include <cmath>

#include "gtest/gtest.h"
#include "libgr/constants.h"
#include "test_evaluate_support.h"

namespace {

using evaluate_test::twin_t;
using hokuva::primitive_t;

constexpr int fps = 60;

float frame_time(int frame) { return static_cast<float>(frame) / fps; }

TEST(EvaluateDefaultShow, RisingWhiteShellThenBurst) {
  twin_t twin(evaluate_test::default_show());
  EXPECT_EQ(twin.step(0.0f), 0u);
  EXPECT_TRUE(twin.points().empty());

  float last_z = 1000.0f;
  unsigned sounds = 0;
  for (int frame = 1; frame <= 2 * fps; ++frame) {
    sounds += twin.step(frame_time(frame));
    ASSERT_EQ(twin.points().size(), 1u) << frame;
    const primitive_t& p = twin.points()[0];
    EXPECT_EQ(p.color, libgr::white);
    EXPECT_EQ(p.size, 250.0f);
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_EQ(p.position.y, 0.0f);
    // The drag slows it to a halt just before the burst.
    if (frame_time(frame) < 1.9f) {
      EXPECT_GT(p.position.z, last_z) << frame;
    }
    last_z = p.position.z;
  }
  EXPECT_EQ(sounds, 1u) << "the launch sound, once";
  // At t = 2 the shell is at its burst point: (20 - 9.8) * 2 * 0.95^2 above the launch.
  EXPECT_NEAR(last_z, 1018.411f, 1e-3f);

  EXPECT_EQ(twin.step(2.001f), 1u) << "the burst sound";
  ASSERT_EQ(twin.points().size(), 176u) << "one body point per star, no spark due yet";
  for (const primitive_t& p : twin.points()) {
    EXPECT_NEAR(p.position.z, 1018.411f, 0.05f);
    EXPECT_EQ(p.size, 25.0f);
  }
}

TEST(EvaluateDefaultShow, OneSecondAfterTheBurstEachStarDrawsItsBodyAndNineSparks) {
  twin_t twin(evaluate_test::default_show());
  twin.step(3.0f);
  // Sparks 24 to 32 are due and younger than their 0.25 s ramp.
  ASSERT_EQ(twin.points().size(), 176u * 10);
  const primitive_t& body = twin.points()[0];
  EXPECT_NEAR(body.color.r, 0.9f * 0.82f + 0.1f * 0.75f, 1e-6f);
  EXPECT_EQ(body.size, 25.0f);
  const primitive_t& newest = twin.points()[9];
  EXPECT_EQ(newest.size, 12.5f);
  EXPECT_EQ(newest.color, (libgr::color3a_t{1, 0.75f, 0.5f, 1})) << "spark 32 is due exactly now";
  EXPECT_EQ(newest.position.z, body.position.z);
}

TEST(EvaluateDefaultShow, SoundsOncePerLaunchAndBurstPerRunAndRestartAfterTwelveAndAQuarterSeconds) {
  twin_t twin(evaluate_test::default_show());
  for (int run = 0; run < 2; ++run) {
    unsigned sounds = 0;
    int frame = 0;
    float t = 0.0f;
    for (;; ++frame) {
      t = frame_time(frame) + 0.001f;
      sounds += twin.step(t);
      if (twin.points().empty() && twin.evaluator.should_restart(t, 0)) break;
      ASSERT_FALSE(twin.points().empty()) << t;
      ASSERT_LT(frame, 20 * fps);
    }
    EXPECT_EQ(sounds, 2u) << "run " << run;
    EXPECT_GT(t, 12.25f);
    EXPECT_LT(t, 12.25f + 1.0f / fps + 0.002f);
    EXPECT_TRUE(hokuva::should_restart(twin.literal_show, t, 0));
    // The viewer's restart: both flags cleared, the clock back at the start.
    for (auto* show : {&twin.literal_show, &twin.fast_show})
      for (auto& f : *show) f.launched = f.exploded = false;
  }
}

TEST(EvaluateDefaultShow, SteppingBackBeforeTheBurstRearmsItsSound) {
  twin_t twin(evaluate_test::default_show());
  EXPECT_EQ(twin.step(0.5f), 1u);
  EXPECT_EQ(twin.step(5.0f), 1u);
  EXPECT_EQ(twin.step(6.0f), 0u);
  EXPECT_EQ(twin.step(1.0f), 0u);
  EXPECT_FALSE(twin.shell(0).exploded);
  EXPECT_EQ(twin.step(2.5f), 1u);
  EXPECT_EQ(twin.step(-1.0f), 0u);
  EXPECT_FALSE(twin.shell(0).launched);
  // Only a rising step clears the burst flag; the viewer's restart clears both.
  EXPECT_TRUE(twin.shell(0).exploded);
  EXPECT_EQ(twin.step(3.0f), 1u);
}

}  // namespace
