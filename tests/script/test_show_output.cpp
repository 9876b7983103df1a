// The compiled show as show files and players take it: saved and loaded
// unchanged, the same bytes for the same script and seed, played the same
// by the fast evaluation.
#include <fstream>
#include <sstream>

#include "hokuva/show/loadsave.h"
#include "script_fixture.h"

namespace {

using namespace script_test;

const std::string mixed = one_position_site() + R"(
[[site.position]]
name = "Q"
at = [40, 10, 2]

[[cue]]
at = 8
effect = "willow"
caliber = 125
position = "P"

[[cue]]
at = "0:09.250"
effect = "chrysanthemum"
colour = ["#40ff80", "white"]
position = ["P", "Q"]
count = 2
step = 0.5

[[cue]]
at = 3
effect = "comet"
position = "Q"
angle = 10
azimuth = 270

[[cue]]
at = 4
effect = "mine"
position = "P"

[[cue]]
at = 12
effect = "ring"
tilt = 30
position = "Q"
)";

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string saved(const std::vector<hokuva::firework_t>& show, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  EXPECT_TRUE(hokuva::save(path.c_str(), show));
  return file_bytes(path);
}

TEST(ShowOutput, SavesAndLoadsBackTheSameShow) {
  const auto c = compile(mixed);
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  ASSERT_EQ(c.show.size(), 6u);
  const std::string path = ::testing::TempDir() + "mixed.show";
  ASSERT_TRUE(hokuva::save(path.c_str(), c.show));
  std::vector<hokuva::firework_t> loaded;
  ASSERT_TRUE(hokuva::load(path.c_str(), loaded));
  ASSERT_EQ(loaded.size(), c.show.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const auto& a = c.show[i];
    const auto& b = loaded[i];
    EXPECT_NEAR(a.launchtime, b.launchtime, 1e-4);
    EXPECT_NEAR(a.bursttime, b.bursttime, 1e-4);
    ASSERT_EQ(a.fires.size(), b.fires.size());
    for (std::size_t g = 0; g < a.fires.size(); ++g) {
      ASSERT_EQ(a.fires[g].powders.size(), b.fires[g].powders.size());
      for (std::size_t l = 0; l < a.fires[g].powders.size(); ++l)
        EXPECT_EQ(a.fires[g].powders[l].films.size(), b.fires[g].powders[l].films.size());
    }
  }
  // What was loaded saves to the very same file.
  EXPECT_EQ(saved(loaded, "again.show"), file_bytes(path));
  // And plays like the compiled show, to the files' six digits: a layer on
  // the edge of its last ramp may go out a frame sooner or later.
  auto original = raised(c.show);
  auto reloaded = raised(loaded);
  for (float t : {3.53f, 5.01f, 9.07f, 11.03f, 13.01f}) {
    const auto a = points_at(original, t);
    const auto b = points_at(reloaded, t);
    EXPECT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), 0.01 * a.size() + 1.0) << t;
  }
}

TEST(ShowOutput, TheSameScriptAndSeedGiveTheSameBytes) {
  const auto a = compile("[show]\nseed = 7\n" + mixed);
  const auto b = compile("[show]\nseed = 7\n" + mixed);
  const auto other = compile("[show]\nseed = 8\n" + mixed);
  ASSERT_TRUE(a.ok && b.ok && other.ok);
  const std::string bytes = saved(a.show, "a.show");
  EXPECT_EQ(bytes, saved(b.show, "b.show"));
  EXPECT_NE(bytes, saved(other.show, "other.show"));
  // A seed varies the stars, never the timing.
  for (std::size_t i = 0; i < a.script.cues.size(); ++i)
    EXPECT_EQ(a.script.cues[i].launch_time, other.script.cues[i].launch_time);
}

TEST(ShowOutput, ShotsAreInFiringOrderWithTheirShells) {
  const auto c = compile(mixed);
  ASSERT_TRUE(c.ok);
  const auto& cues = c.script.cues;
  ASSERT_EQ(cues.size(), 6u);
  for (std::size_t i = 1; i < cues.size(); ++i) EXPECT_LE(cues[i - 1].launch_time, cues[i].launch_time);
  ASSERT_EQ(c.script.shells.size(), cues.size()) << "one recipe a shot";
  ASSERT_EQ(c.show.size(), cues.size()) << "each of these shots one shell";
  for (std::size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(c.script.shells[i].begin, cues[i].launch_time);
    EXPECT_NEAR(c.show[i].launchtime, cues[i].launch_time, 1e-5);
  }
  // Ground items fire at their cue, without lift.
  const auto comet = std::find_if(cues.begin(), cues.end(), [](auto& q) { return q.effect == "comet"; });
  ASSERT_NE(comet, cues.end());
  EXPECT_EQ(comet->prefire, 0.0);
  EXPECT_EQ(comet->launch_time, 3.0);
  EXPECT_EQ(comet->position, "Q");
  EXPECT_EQ(comet->at, (libgr::position3_t{40, 10, 2}));
  EXPECT_EQ(comet->azimuth, 270.0f);
  // The chase: the second shot half a second later at the next position.
  std::vector<const hokuva::script_cue_t*> chase;
  for (const auto& q : cues)
    if (q.effect == "chrysanthemum") chase.push_back(&q);
  ASSERT_EQ(chase.size(), 2u);
  EXPECT_EQ(chase[0]->position, "P");
  EXPECT_EQ(chase[1]->position, "Q");
  EXPECT_DOUBLE_EQ(chase[0]->effect_time, 9.25);
  EXPECT_DOUBLE_EQ(chase[1]->effect_time, 9.75);
  EXPECT_EQ(chase[1]->shot, 1u);
  EXPECT_EQ(chase[0]->cue, chase[1]->cue);
}

TEST(ShowOutput, TheFastEvaluationPlaysItBitForBit) {
  const auto c = compile(mixed);
  ASSERT_TRUE(c.ok);
  auto literal = raised(c.show);
  auto fast = literal;
  hokuva::evaluator_t evaluator;
  evaluator.reset(fast);
  std::vector<hokuva::primitive_t> a, b;
  for (float t = 0.0f; t < 25.0f; t += 0.37f) {
    hokuva::evaluate_literal(literal, t, a);
    evaluator.evaluate(fast, t, b);
    ASSERT_EQ(a.size(), b.size()) << t;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].position, b[i].position);
      EXPECT_EQ(a[i].color, b[i].color);
    }
  }
}

}  // namespace
