// The edge cases of one evaluation step, on small hand-made shows; every
// step runs through both evaluations, which must agree bit for bit.
#include <cmath>

#include "gtest/gtest.h"
#include "test_evaluate_support.h"

namespace {

using evaluate_test::twin_t;
using hokuva::film_t;
using hokuva::fire_t;
using hokuva::firework_t;
using hokuva::powder_t;
using hokuva::primitive_t;
using libgr::color3a_t;

const color3a_t red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
const color3a_t shell_colour{1, 1, 0.25f, 1};

// Body and spark points differ in size, 25 against 12.5, and the rising shell has 250, so a test
// can tell from the size which one was drawn.
powder_t body(std::vector<film_t> films) { return {0.0f, 25.0f, 0.95f, std::move(films)}; }
powder_t spark(float delay, std::vector<film_t> films) { return {delay, 12.5f, 0.9f, std::move(films)}; }

// A shell with one star group. bursttime counts from the launch, so launch 0 and burst 2 put t = 3
// one second after the burst.
firework_t shell(float launchtime, float bursttime, std::vector<powder_t> powders) {
  firework_t f{};
  f.launchtime = launchtime;
  f.position = {3, -2, 1000};
  f.velocity = {1, 2, 20};
  f.bursttime = bursttime;
  f.size = 250;
  f.drag = 0.95f;
  f.color = shell_colour;
  f.fires = {fire_t{{0.6f, 0.0f, 0.8f}, 25.0f, std::move(powders)}};
  return f;
}

bool same_position(const primitive_t& a, const primitive_t& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z;
}

TEST(EvaluateEdges, ShellAtExactlyItsLaunchTimeIsNotInPlay) {
  twin_t twin({shell(1.5f, 2, {body({{10, red, red}})})});
  // Set by hand in both shows to prove that the step clears the flag; both need it because their
  // results must agree.
  twin.literal_show[0].launched = twin.fast_show[0].launched = true;
  EXPECT_EQ(twin.step(1.5f), 0u);
  EXPECT_TRUE(twin.points().empty());
  EXPECT_FALSE(twin.shell(0).launched);

  // The next float above 1.5 is already in play, so launching needs a time strictly later than
  // launchtime. The returned 1 is the launch sound.
  EXPECT_EQ(twin.step(std::nextafter(1.5f, 2.0f)), 1u);
  ASSERT_EQ(twin.points().size(), 1u);
  EXPECT_EQ(twin.points()[0].color, shell_colour);
  EXPECT_TRUE(twin.shell(0).launched);
}

TEST(EvaluateEdges, BurstTimeZeroPlaysBothSoundsInOneStepAndNeverDrawsTheRisingPoint) {
  twin_t twin({shell(0, 0, {body({{10, red, blue}})})});
  // One sound for the launch and one for the burst. Both flags are then set, so the step at 0.5
  // plays nothing.
  EXPECT_EQ(twin.step(0.25f), 2u);
  EXPECT_TRUE(twin.shell(0).launched);
  EXPECT_TRUE(twin.shell(0).exploded);
  ASSERT_EQ(twin.points().size(), 1u);
  EXPECT_EQ(twin.points()[0].size, 25.0f);
  EXPECT_EQ(twin.step(0.5f), 0u);
}

TEST(EvaluateEdges, SparkDueExactlyAtTheTimeLeftStartsOnTheBodyWithItsFromColour) {
  // Launch 0, burst after 2: at t = 2.5 the time since the burst is exactly 0.5.
  twin_t twin({shell(0, 2, {body({{10, grey, grey}}), spark(0.5f, {{0.25f, green, red}}),
                            spark(0.001f, {{1, blue, blue}})})});
  twin.step(2.5f);
  ASSERT_EQ(twin.points().size(), 2u) << "the third layer is not due after the second";
  const primitive_t& b = twin.points()[0];
  const primitive_t& s = twin.points()[1];
  // With no time left after its delay the spark has not moved, so the positions match exactly. Its
  // ramp weight is 0.25 / 0.25 = 1, hence pure green.
  EXPECT_TRUE(same_position(s, b)) << "a spark starts where the body is when it becomes due";
  EXPECT_EQ(s.color, green);
  EXPECT_EQ(s.size, 12.5f);
}

TEST(EvaluateEdges, RampReachedAtItsEndGivesItsToColourAndTheNextTakesOverAfter) {
  twin_t twin({shell(0, 2, {body({{1, red, green}, {1, blue, grey}})})});
  twin.step(3.0f);  // exactly 1 s after the burst
  ASSERT_EQ(twin.points().size(), 1u);
  EXPECT_EQ(twin.points()[0].color, green);

  // Just past 1 s the second ramp has run for a tiny moment, so its colour is blue only within a
  // tolerance. At 4.0 it ends exactly, on grey.
  twin.step(std::nextafter(3.0f, 4.0f));
  ASSERT_EQ(twin.points().size(), 1u);
  EXPECT_NEAR(twin.points()[0].color.b, 1.0f, 1e-5f);
  EXPECT_NEAR(twin.points()[0].color.r, 0.0f, 1e-5f);

  twin.step(4.0f);
  ASSERT_EQ(twin.points().size(), 1u);
  EXPECT_EQ(twin.points()[0].color, grey);
  twin.step(std::nextafter(4.0f, 5.0f));
  EXPECT_TRUE(twin.points().empty()) << "past its last ramp the layer is burnt out";
}

TEST(EvaluateEdges, ZeroLengthRampReachedAtItsStartGivesItsToColour) {
  twin_t twin({shell(0, 2, {body({{10, grey, grey}}), spark(0.5f, {{0, green, red}})})});
  twin.step(2.5f);
  ASSERT_EQ(twin.points().size(), 2u);
  // The weight (duration - u) / duration would be 0 / 0 here, so the to colour has to be given
  // without dividing.
  EXPECT_EQ(twin.points()[1].color, red);
  twin.step(2.75f);
  EXPECT_EQ(twin.points().size(), 1u);
}

TEST(EvaluateEdges, BodyLayerWithoutRampsDrawsTheShellPointAndEndsItsGroup) {
  const std::vector<powder_t> layers{body({}), body({{10, red, red}}), spark(0.01f, {{10, blue, blue}})};
  twin_t twin({shell(0, 2, layers)});
  // The same shell, bursting much later: its rising point is the unburst flight path.
  twin_t rising({shell(0, 100, layers)});
  for (float t : {2.5f, 4.0f, 9.0f}) {
    twin.step(t);
    rising.step(t);
    ASSERT_EQ(twin.points().size(), 1u) << t;
    // The rising shell bursts at 100 s and draws one point too. Matching bytes mean the burst
    // shell's point follows the same flight with the same size and colour, and that the red and
    // blue layers after the empty one are not drawn.
    ASSERT_EQ(rising.points().size(), 1u) << t;
    EXPECT_TRUE(evaluate_test::same_bytes(twin.points(), rising.points())) << t;
  }
}

TEST(EvaluateEdges, SparkLayerWithoutRampsYieldsNothingButItsDelayCounts) {
  // Second spark: due after 0.5 + 0.25 s, so at tb = 1 its time left is 0.25.
  twin_t twin({shell(0, 2, {spark(0.5f, {}), spark(0.25f, {{0.25f, green, red}})})});
  twin.step(3.0f);
  ASSERT_EQ(twin.points().size(), 1u);
  // 0.25 s is the exact end of its ramp, hence red. If the empty layer's delay were dropped, the
  // spark would be 0.5 + 0.25 = 0.75 s old... and gone.
  EXPECT_EQ(twin.points()[0].color, red);
}

TEST(EvaluateEdges, SparkNotYetDueIsSkippedAndLaterLayersAreStillExamined) {
  twin_t twin({shell(0, 2, {spark(2.0f, {{10, red, red}}), spark(0.5f, {{10, blue, blue}})})});
  twin.step(3.0f);
  ASSERT_EQ(twin.points().size(), 1u);
  // Only 1 s has passed since the burst, so the first spark is skipped, and its delay of 2 s is
  // not added to the next one. Otherwise blue would be due at 2.5 s and nothing would be drawn.
  EXPECT_EQ(twin.points()[0].color, blue);
}

TEST(EvaluateEdges, EmptyShowDrawsNothingPlaysNothingAndAlwaysRestarts) {
  twin_t twin({});
  for (float t : {-1.0f, 0.0f, 0.5f, 12.25f, 1e6f}) {
    EXPECT_EQ(twin.step(t), 0u);
    EXPECT_TRUE(twin.points().empty());
    // With no launch to wait for, an empty show asks for a restart at negative, zero and very
    // large times alike.
    EXPECT_TRUE(hokuva::should_restart(twin.literal_show, t, 0)) << t;
    EXPECT_TRUE(twin.evaluator.should_restart(t, 0)) << t;
  }
}

TEST(EvaluateRestart, EmptyFrameRestartsOnlyBeforeTheStartOrAfterTheLastLaunch) {
  // A shell at 3 s, and a gap between a short shell at 0 s and one at 8 s.
  const std::vector<firework_t> late{shell(3, 2, {body({{1, red, red}})})};
  const std::vector<firework_t> gap{shell(0, 0.5f, {body({{0.5f, red, red}})}),
                                    shell(8, 0.5f, {body({{0.5f, red, red}})})};
  struct case_t {
    const std::vector<firework_t>* show;
    float t;
    // The number of points is given by hand, not evaluated, so the rule is tested alone. At 3.0
    // the late shell is not yet in play, so an empty frame must wait; at 6.5 its 1 s ramp ended at
    // 6 and the show restarts.
    std::size_t points;
    bool restart;
  } cases[] = {
      {&late, -0.5f, 0, true},  {&late, 0.0f, 0, false}, {&late, 2.999f, 0, false},
      {&late, 3.0f, 0, false},   {&late, 4.0f, 1, false}, {&late, 6.5f, 0, true},
      {&gap, 0.0f, 0, false},   {&gap, 3.0f, 0, false},  {&gap, 7.9f, 0, false},
      {&gap, 9.5f, 0, true},    {&gap, -3.0f, 0, true},  {&gap, 3.0f, 5, false},
  };
  for (const case_t& c : cases) {
    hokuva::evaluator_t evaluator;
    evaluator.reset(*c.show);
    EXPECT_EQ(hokuva::should_restart(*c.show, c.t, c.points), c.restart) << c.t;
    EXPECT_EQ(evaluator.should_restart(c.t, c.points), c.restart) << c.t;
  }
}

TEST(EvaluateRestart, ShowWhoseFirstLaunchIsAtThreeSecondsPlays) {
  twin_t twin({shell(3, 2, {body({{1, red, red}})})});
  unsigned sounds = 0;
  bool drawn = false;
  // Frames at 60 per second from the start, as the viewer steps them.
  for (int frame = 0; frame < 60 * 7; ++frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    sounds += twin.step(t);
    if (!twin.points().empty()) drawn = true;
    // Includes frame 180, at exactly 3.0, where the shell is still not in play. A restart in this
    // stretch would keep the show from reaching its first launch.
    if (t <= 3.0f) {
      ASSERT_TRUE(twin.points().empty());
      ASSERT_FALSE(twin.evaluator.should_restart(t, twin.points().size())) << t;
    }
  }
  EXPECT_TRUE(drawn);
  // One launch and one burst over 420 frames, so neither sound repeats while the shell stays in
  // play.
  EXPECT_EQ(sounds, 2u);
}

}  // namespace
