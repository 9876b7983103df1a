// Cues that launch before the script's time 0: the show begins at the first
// launch (a pre-roll), every time moves with it, and a note says so.
#include "script_fixture.h"

namespace {

using namespace script_test;

// The first show of the README: a 100 mm peony bursting at 4.0 s lifts for 4.857 s.
const std::string s_first_show =
    "[show]\ntitle = \"First\"\n\n[site]\naudience = [[-200, -150], [200, -150]]\n"
    "[[site.position]]\nname = \"B1\"\nat = [0, 0]\n\n"
    "[[cue]]\nat = 4.0\neffect = \"peony\"\ncaliber = 100\ncolour = [\"red\", \"white\"]\nposition = \"B1\"\n";

// The earliest launch of the shells the players make.
float first_shell_launch(const hokuva::compiled_script_t& s) {
  const std::vector<hokuva::firework_t> show = hokuva::make_show(s);
  float first = show.at(0).launchtime;
  for (const hokuva::firework_t& f : show) first = std::min(first, f.launchtime);
  return first;
}

TEST(Preroll, TheShowBeginsAtTheFirstLaunchWithANote) {
  const compiled_t c = compile(s_first_show, "first.show.toml");
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  EXPECT_NEAR(c.script.preroll, 0.857, 0.0005);
  ASSERT_EQ(c.script.cues.size(), 1u);
  EXPECT_EQ(c.script.cues[0].launch_time, 0.0);
  EXPECT_DOUBLE_EQ(c.script.cues[0].effect_time, 4.0 + c.script.preroll);
  EXPECT_DOUBLE_EQ(c.script.cues[0].prefire, c.script.cues[0].effect_time);
  EXPECT_NEAR(first_shell_launch(c.script), 0.0f, 1e-6f);
  EXPECT_GE(first_shell_launch(c.script), 0.0f);
  // A note, not a warning: it is not counted among the warnings.
  EXPECT_TRUE(c.script.warnings.empty());
  ASSERT_EQ(c.diagnostics.size(), 1u);
  EXPECT_TRUE(c.diagnostics[0].note);
  EXPECT_EQ(c.diagnostics[0].text().rfind("first.show.toml:11:6: note: this peony launches 0.857 s before", 0), 0u)
      << c.diagnostics[0].text();
}

TEST(Preroll, EveryTimeMovesByThePrerollAndTheMusicStartsAfterIt) {
  // The same late cue with and without an early one: it moves by exactly the pre-roll.
  const std::string late = "[[cue]]\nat = 20\neffect = \"willow\"\nposition = \"P\"\n";
  const std::string early = "[[cue]]\nat = 1.5\neffect = \"peony\"\ncaliber = 150\nposition = \"P\"\n";
  const std::string show = "[show]\nmusic = \"no-such.flac\"\nmusic_start = 2\n";
  const compiled_t alone = compile(show + one_position_site() + late);
  const compiled_t both = compile(show + one_position_site() + late + early);
  ASSERT_TRUE(alone.ok && both.ok) << ::testing::PrintToString(both.errors());
  EXPECT_EQ(alone.script.preroll, 0.0);
  EXPECT_EQ(alone.script.music_start, 2.0);
  const double p = both.script.preroll;
  EXPECT_GT(p, 0.0);
  EXPECT_DOUBLE_EQ(both.script.music_start, 2.0 + p);
  ASSERT_EQ(both.script.cues.size(), 2u);
  EXPECT_GE(both.script.cues[0].launch_time, 0.0);
  EXPECT_EQ(both.script.cues[0].launch_time, 0.0);
  EXPECT_NEAR(both.script.cues[1].effect_time, alone.script.cues[0].effect_time + p, 1e-9);
  // The shells move with their shots, no more.
  ASSERT_EQ(both.script.shells.size(), 2u);
  EXPECT_NEAR(both.script.shells[1].begin, alone.script.shells[0].begin + p, 1e-9);
  EXPECT_NEAR(both.script.shells[1].effect_time, alone.script.shells[0].effect_time + p, 1e-9);
  EXPECT_EQ(both.script.shells[0].begin, 0.0);
}

TEST(Preroll, NoneWhenEveryLaunchIsAtOrAfterTimeZero) {
  // A peony of 100 mm bursting after its lift of 4.857 s.
  const compiled_t c = compile(single_cue("peony", 4.9, "caliber = 100\n"));
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  EXPECT_EQ(c.script.preroll, 0.0);
  EXPECT_TRUE(c.diagnostics.empty()) << c.diagnostics[0].text();
}

}  // namespace
