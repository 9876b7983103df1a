// A script played through its recipes gives, frame after frame, the points
// and sounds of the whole show made at once, while holding only the shots
// alive at the time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/show/show_physics.h"
#include "script_fixture.h"

namespace {

using script_test::compile;

// Every effect of the library once, two seconds apart, and a chase of three.
std::string every_effect() {
  // The text begins with the site, which gives the position "P" that each cue names. The effects
  // then burst at 6, 8, 10 s and so on, in the library's order, so a longer library makes a longer
  // show.
  std::string text = script_test::one_position_site();
  double at = 6.0;
  for (const hokuva::effect_def_t& e : hokuva::effect_library()) {
    text += "[[cue]]\nat = " + std::to_string(at) + "\neffect = \"" + e.name + "\"\nposition = \"P\"\n";
    at += 2.0;
  }
  text += "[[cue]]\nat = 20\neffect = \"peony\"\nposition = \"P\"\ncount = 3\nstep = 0.4\n";
  return text;
}

// The comparison is bit for bit, with no tolerance: even 0.0 against -0.0 counts as a difference.
// Sizes are compared first so that memcmp stays inside both vectors, and empty ones skip it
// because their data may be null.
bool same_bytes(const std::vector<hokuva::primitive_t>& a, const std::vector<hokuva::primitive_t>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// The every-effect script held whole, raised for playing, and as recipes.
struct both_t {
  // Members are initialised in the order they are declared, and each one below is built from one
  // above, so the order must stay. The tests also unpack the members by position, so one added or
  // moved changes their bindings.
  script_test::compiled_t c = compile(every_effect());
  std::vector<hokuva::firework_t> whole = raised(c.show);
  hokuva::evaluator_t evaluator = evaluator_of(whole);
  hokuva::recipe_player_t player{c.script.shells};

  // The show is taken by value, so the copy is raised and c.show stays as compiled.
  static std::vector<hokuva::firework_t> raised(std::vector<hokuva::firework_t> show) {
    hokuva::raise_for_playing(show);
    return show;
  }
  static hokuva::evaluator_t evaluator_of(const std::vector<hokuva::firework_t>& show) {
    hokuva::evaluator_t e;
    e.reset(show);
    return e;
  }
};

TEST(RecipePlayer, PlaysTheWholeShowsPointsAndSoundsHoldingOnlyTheShotsAlive) {
  both_t both;
  ASSERT_TRUE(both.c.ok) << ::testing::PrintToString(both.c.errors());
  auto& [c, whole, evaluator, player] = both;

  std::vector<hokuva::primitive_t> expected, got;
  std::vector<hokuva::motion_t> expected_motion, got_motion;
  std::size_t most_alive = 0, frames_with_points = 0;
  // Frames 0 to 1600 at 20 a second cover 0 to 80 s.
  for (int frame = 0; frame <= 80 * 20; ++frame) {
    const float t = frame / 20.0f;
    // Both sides are asked once for each frame and with the same times, so whatever they carry
    // from one frame to the next has the same past.
    const unsigned sounds = evaluator.evaluate(whole, t, expected).sounds;
    EXPECT_EQ(player.evaluate(t, got).sounds, sounds) << "t = " << t;
    ASSERT_TRUE(same_bytes(expected, got)) << "t = " << t << ": " << expected.size() << " against " << got.size();
    // Motions are compared on each tenth frame, which is twice a second of show time.
    if (frame % 10 == 0) {
      hokuva::evaluate_motion(whole, t, expected_motion);
      player.motion(t, got_motion);
      ASSERT_EQ(expected_motion.size(), got_motion.size()) << t;
      if (!got_motion.empty())
        EXPECT_EQ(std::memcmp(expected_motion.data(), got_motion.data(), got_motion.size() * sizeof(got_motion[0])), 0) << t;
    }
    EXPECT_EQ(player.should_restart(t, got.size()), evaluator.should_restart(t, expected.size())) << t;
    most_alive = std::max(most_alive, player.alive());
    frames_with_points += !got.empty();
  }
  // Two empty results are equal as well, so this makes sure that well over half of the 1601 frames
  // really had points to compare.
  EXPECT_GT(frames_with_points, 1000u);
  // Shots two seconds apart, each burning a few seconds: a handful at once.
  EXPECT_LT(most_alive, 12u) << "of " << c.script.shells.size();
  EXPECT_EQ(player.alive(), 0u) << "all burnt out by the end";
}

TEST(RecipePlayer, ASeekLandsOnTheSamePointsAsPlayingThere) {
  both_t both;
  ASSERT_TRUE(both.c.ok);
  auto& [c, whole, evaluator, player] = both;
  std::vector<hokuva::primitive_t> expected, got;
  // The times go back and forth, and 22 s comes twice in a row, so the player has to bring back
  // shots it had passed and to stand still without changing the points.
  for (float t : {30.0f, 8.5f, 51.25f, 0.0f, 22.0f, 22.0f, 70.0f, 12.0f}) {
    evaluator.evaluate(whole, t, expected);
    player.evaluate(t, got);
    EXPECT_TRUE(same_bytes(expected, got)) << "t = " << t;
  }
}

TEST(RecipePlayer, SharedOverThreadsGivesTheSamePointsMotionsAndSounds) {
  // Every frame shared over four threads (from its first point on) against
  // the caller alone, played through and after seeks.
  const auto c = compile(every_effect());
  ASSERT_TRUE(c.ok);
  hokuva::recipe_player_t one{c.script.shells}, four{c.script.shells};
  one.set_threads(1);
  four.set_threads(4, 0);
  std::vector<hokuva::primitive_t> expected, got;
  std::vector<hokuva::motion_t> expected_motion, got_motion;
  std::vector<float> times;
  for (int frame = 0; frame <= 60 * 10; ++frame) times.push_back(frame / 10.0f);
  // The played part ends at 60 s, so the first of these times is already a jump back.
  for (float t : {30.0f, 8.5f, 51.25f, 0.0f, 22.0f}) times.push_back(t);
  for (float t : times) {
    EXPECT_EQ(four.evaluate(t, got).sounds, one.evaluate(t, expected).sounds) << "t = " << t;
    ASSERT_TRUE(same_bytes(expected, got)) << "t = " << t << ": " << expected.size() << " against " << got.size();
    // Motions are asked for after the points of the same moment, on both players alike.
    one.motion(t, expected_motion);
    four.motion(t, got_motion);
    ASSERT_EQ(expected_motion.size(), got_motion.size()) << t;
    if (!got_motion.empty())
      EXPECT_EQ(std::memcmp(expected_motion.data(), got_motion.data(), got_motion.size() * sizeof(got_motion[0])), 0) << t;
  }
}

TEST(RecipePlayer, EveryRecipeSpansItsShotsPoints) {
  // Each shot alone: its first and last drawn moments lie inside its span.
  const auto c = compile(every_effect());
  ASSERT_TRUE(c.ok);
  for (const hokuva::shell_recipe_t& r : c.script.shells) {
    // Each recipe gets fresh shells and a freshly reset evaluator, so no other shot's points can
    // hide a wrong span.
    std::vector<hokuva::firework_t> shells;
    ASSERT_TRUE(hokuva::make_shells(r, shells));
    hokuva::raise_for_playing(shells);
    hokuva::evaluator_t evaluator;
    evaluator.reset(shells);
    std::vector<hokuva::primitive_t> points;
    // The search starts 1 s before the span and goes on for nearly 10 s after it, since a point
    // outside can be found only by looking there.
    for (double t = r.begin - 1.0; t < r.end + 10.0; t += 0.05) {
      evaluator.evaluate(shells, static_cast<float>(t), points);
      if (!points.empty()) {
        // The evaluator gets the time as a float, so the start allows a millisecond for rounding.
        // The end has no such allowance.
        EXPECT_GE(t, r.begin - 1e-3) << r.effect->name;
        EXPECT_LE(t, r.end) << r.effect->name << " still draws " << points.size() << " points";
      }
    }
  }
}

}  // namespace

namespace {

// The sounds a player hears, a jump's skipped sounds and a restart's re-armed
// ones are those of the whole show held at once.
TEST(RecipePlayer, SoundsJumpsAndRestartsAsTheWholeShow) {
  const auto c = script_test::compile(every_effect());
  ASSERT_TRUE(c.ok);
  std::vector<hokuva::firework_t> whole = c.show;
  hokuva::raise_for_playing(whole);
  hokuva::fixed_show_t fixed(whole);
  hokuva::recipe_player_t player(c.script.shells);

  // The equality lets whole vectors be compared, so the sounds must agree in time, place and
  // order.
  struct heard_t {
    float t;
    libgr::position3_t at;
    bool operator==(const heard_t&) const = default;
  };
  for (auto [from, to] : {std::pair{0.0f, 8.0f}, {19.5f, 21.0f}, {30.0f, 60.0f}}) {
    std::vector<heard_t> a, b;
    fixed.for_each_sound(from, to, [&](float t, const libgr::position3_t& at) { a.push_back({t, at}); });
    player.for_each_sound(from, to, [&](float t, const libgr::position3_t& at) { b.push_back({t, at}); });
    EXPECT_FALSE(a.empty()) << from;
    EXPECT_TRUE(a == b) << from << " to " << to << ": " << a.size() << " against " << b.size();
  }

  std::vector<hokuva::primitive_t> points;
  // Counts the sounds of the two seconds after a jump, in 120 frames of 1/60 s. The first call
  // only moves the show there, and its sounds are left out. Taking the common base lets the same
  // steps run on both kinds of show.
  const auto sounds_from = [&](hokuva::playable_show_t& show, float jump) {
    show.evaluate(jump, points);
    unsigned heard = 0;
    for (int f = 1; f <= 120; ++f) heard += show.evaluate(jump + f / 60.0f, points).sounds;
    return heard;
  };
  // Both are told of the jump before they are evaluated at 21 s, so the count covers 21 to 23 s
  // without what was jumped over.
  fixed.skip_sounds_before(21.0f);
  player.skip_sounds_before(21.0f);
  EXPECT_EQ(sounds_from(player, 21.0f), sounds_from(fixed, 21.0f)) << "after a jump";
  // A restart plays from the start again: every sound comes back.
  fixed.rearm();
  // Both have already run to 23 s. The five windows of two seconds that follow join up from 0 to
  // 10 s.
  player.rearm();
  for (float from : {0.0f, 2.0f, 4.0f, 6.0f, 8.0f})
    EXPECT_EQ(sounds_from(player, from), sounds_from(fixed, from)) << "after a restart, from " << from;
}

}  // namespace

namespace {

TEST(RecipePlayer, BoundsAreTheWholeShowsMadeShotByShot) {
  // Enough shots to be shared across threads.
  std::string text = script_test::one_position_site();
  // The cues stand at 6 to 85 s, one second apart. The remainder starts the library again when it
  // has fewer than 80 effects.
  for (int i = 0; i < 80; ++i)
    text += "[[cue]]\nat = " + std::to_string(6 + i) + "\neffect = \"" +
            hokuva::effect_library()[i % hokuva::effect_library().size()].name + "\"\nposition = \"P\"\n";
  const auto c = script_test::compile(text);
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  std::vector<hokuva::firework_t> whole = c.show;
  // The whole show must be raised before its bounds are taken, as the player's bounds are those of
  // raised shells.
  hokuva::raise_for_playing(whole);
  const hokuva::show_bounds_t expected = hokuva::compute_show_bounds(whole);
  // The player is asked without having played a frame, so its bounds come from the recipes alone.
  // They must equal the whole show's exactly, with no tolerance for how the shots are put
  // together.
  const hokuva::show_bounds_t got = hokuva::recipe_player_t(c.script.shells).bounds();
  EXPECT_EQ(got.any, expected.any);
  EXPECT_EQ(got.box, expected.box);
  EXPECT_EQ(got.any_bursts, expected.any_bursts);
  EXPECT_EQ(got.bursts, expected.bursts);
  EXPECT_EQ(got.begin, expected.begin);
  EXPECT_EQ(got.end, expected.end);
  EXPECT_EQ(got.ground, expected.ground);
}

}  // namespace
