// The most a script may hold: past each limit the script is refused with one
// error at its place, before the shells are built.
#include <filesystem>
#include <fstream>

#include "hokuva/script/script_limits.h"
#include "script_fixture.h"

namespace {

using namespace script_test;

// Builds scripts just past each limit, or right at it, and checks that the first kind is refused
// with a single error and no shells while the second compiles. The helpers repeat a fixed block of
// lines, which is what makes the expected line numbers predictable: adding a line to a block moves
// them. Counts come from the limit constants, but the messages spell the numbers out, so a changed
// limit needs both.
std::string cues(std::size_t n, const std::string& more = "") {
  std::string text = one_position_site();
  for (std::size_t i = 0; i < n; ++i) text += "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"P\"\n" + more;
  return text;
}

std::string positions(std::size_t n) {
  std::string text = "[site]\naudience = [[-500, -400], [500, -400]]\n";
  for (std::size_t i = 0; i < n; ++i) text += "[[site.position]]\nname = \"P" + std::to_string(i) + "\"\nat = [0, 0]\n";
  return text;
}

struct limit_case_t {
  const char* label;
  std::string text;
  std::string error;  // the one error, from "LINE:COLUMN: "
};

class ScriptLimit : public testing::TestWithParam<limit_case_t> {};

TEST_P(ScriptLimit, IsRefusedWithOneErrorAtItsPlace) {
  const limit_case_t& c = GetParam();
  const auto compiled = compile(c.text);
  EXPECT_FALSE(compiled.ok);
  ASSERT_EQ(compiled.errors().size(), 1u) << ::testing::PrintToString(compiled.errors());
  EXPECT_EQ(compiled.errors()[0], "test.show.toml:" + c.error);
  EXPECT_TRUE(compiled.script.shells.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ScriptLimit,
    testing::Values(
        limit_case_t{"cues", cues(hokuva::max_script_cues + 1),
                     "6:3: the script has 10001 cues; a script may have at most 10000"},
        limit_case_t{"positions", positions(hokuva::max_site_positions + 1),
                     "3:8: the site has 1001 positions; a site may have at most 1000"},
        // 21 cues of 1000 shots each: counted, never built.
        limit_case_t{"shots", cues(21, "count = 1000\n"),
                     "106:1: the cues up to this one come to more than 20000 shots, the most a script may have"},
        limit_case_t{"a_cue_a_million_million_seconds_in", single_cue("peony", 1e12),
                     "7:6: a shot at 1e+12 s is past 24 h (86400 s), the longest a show may run"},
        limit_case_t{"a_cue_past_a_day", single_cue("peony", 86400.5),
                     "7:6: a shot at 86400.5 s is past 24 h (86400 s), the longest a show may run"},
        limit_case_t{"music_start_a_year_in", "[show]\nmusic_start = 31536000\n" + single_cue("peony", 10),
                     "2:15: 'music_start' must be within 24 h (86400 s) of the show's start"},
        limit_case_t{"a_huge_step", single_cue("peony", 10, "count = 3\nstep = 1e300\n"),
                     "11:8: a shot at 2e+300 s is past 24 h (86400 s), the longest a show may run"}),
    [](const testing::TestParamInfo<limit_case_t>& info) { return std::string(info.param.label); });

// The limit on shots is inclusive: 200 cues of 100 shots make exactly 20000. The cue at 86000 s
// leaves 400 s of the day.
TEST(ScriptLimit, TheLastCueOfADayAndTheMostCuesCompile) {
  EXPECT_TRUE(compile(single_cue("peony", 86000)).ok);
  EXPECT_TRUE(compile(cues(200, "count = 100\n")).errors().empty());
}

TEST(ScriptLimit, AnEffectOfMoreLayersThanAllowedIsRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("hokuva_script_limits_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string effect = "[[effect]]\nname = \"many\"\n";
  for (std::size_t i = 0; i <= hokuva::max_effect_layers; ++i) effect += "[[effect.layer]]\nfrom = \"peony\"\n";
  std::ofstream(dir / "many.effects.toml") << effect;
  const auto compiled =
      compile("[library]\ninclude = [\"many.effects.toml\"]\n" + single_cue("many", 10.0), (dir / "s.show.toml").string());
  ASSERT_EQ(compiled.errors().size(), 1u) << ::testing::PrintToString(compiled.errors());
  EXPECT_EQ(compiled.errors()[0],
            (dir / "many.effects.toml").string() + ":3:1: the effect has 17 layers; an effect may have at most 16");
  std::filesystem::remove_all(dir);
}

}  // namespace
