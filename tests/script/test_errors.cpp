// Broken scripts: each gives one message at the place a designer must fix,
// and no show.
#include <algorithm>
#include <filesystem>

#include "script_fixture.h"

namespace {

using namespace script_test;

// One row of the table: a script with one mistake, and the whole text of the one message it must
// give, with file, line and column.
struct broken_t {
  const char* name;
  std::string script;
  std::string message;
};

const std::string site = one_position_site();  // lines 1 to 5

std::string cue(const std::string& body) { return site + "[[cue]]\n" + body; }  // body from line 7

// A message points at the value when the value is wrong, at the key when the key is unknown, and
// at the table's header when a key is absent. A bad item in a list is placed at the list's opening
// bracket: "B7" in a chase gives 9:12. A near miss gets one suggestion ('peonie' gives 'peony'),
// while a name far from the known ones gets the full list, so unknown_effect_far spells out the
// effects in order. The wind is judged by the length of its vector: the root of 30 * 30 + 4 * 4 is
// 30.3.
std::vector<broken_t> broken_scripts() {
  return {
      {"syntax", site + "[[cue]\nat = 1\n",
       "s.show.toml:6:7: not valid TOML in a [table] header: expected ']', found the end of the line"},
      {"syntax_key_twice", cue("at = 10\nat = 11\n"),
       "s.show.toml:8:6: not valid TOML in a 'key = value' line: 'at' is given twice"},
      {"syntax_open_string", cue("effect = \"peony\n"),
       "s.show.toml:7:16: not valid TOML in a string: a control character or the end of the line inside a string "
       "(is its closing quote missing?)"},
      {"syntax_no_value", cue("at =\n"), "s.show.toml:7:5: not valid TOML in a 'key = value' line: expected a value, found the end of the line"},
      {"huge_count", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ncount = 9223372036854775807\n"),
       "s.show.toml:10:9: 'count' 9223372036854775807 is out of range: a number here is at most 9007199254740992"},

      {"unknown_effect", cue("at = 10\neffect = \"peonie\"\nposition = \"P\"\n"),
       "s.show.toml:8:10: unknown effect 'peonie' (did you mean 'peony'?)"},
      {"unknown_effect_far", cue("at = 10\neffect = \"sparkler\"\nposition = \"P\"\n"),
       "s.show.toml:8:10: unknown effect 'sparkler' (known: peony, chrysanthemum, willow, ring, "
       "dahlia, palm, horsetail, diadem, kamuro, brocade, crossette, spider, time_rain, strobe, "
       "crackle, fish, pistil_peony, multi_break, salute, comet, mine, candle, cake)"},
      {"unknown_position", cue("at = 10\neffect = \"peony\"\nposition = \"Q\"\n"),
       "s.show.toml:9:12: unknown position 'Q' (did you mean 'P'?)"},
      {"unknown_position_in_chase", cue("at = 10\neffect = \"peony\"\nposition = [\"P\", \"B7\"]\n"),
       "s.show.toml:9:12: unknown position 'B7' (known: P)"},
      {"caliber_out_of_range", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ncaliber = 500\n"),
       "s.show.toml:10:11: caliber 500 is out of range for peony (allowed 50 to 300 mm)"},
      {"comet_caliber", cue("at = 10\neffect = \"comet\"\nposition = \"P\"\ncaliber = 150\n"),
       "s.show.toml:10:11: caliber 150 is out of range for comet (allowed 20 to 100 mm)"},
      {"angle_out_of_range", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\nangle = 75\n"),
       "s.show.toml:10:9: angle 75 is out of range for peony (allowed -60 to 60 degrees)"},
      {"tilt_out_of_range", cue("at = 10\neffect = \"ring\"\nposition = \"P\"\ntilt = 120\n"),
       "s.show.toml:10:8: tilt 120 is out of range for ring (allowed 0 to 90 degrees)"},
      {"tilt_not_for_peony", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ntilt = 20\n"),
       "s.show.toml:10:8: 'tilt' does not apply to effect 'peony'"},
      {"unknown_cue_key", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ncolor = \"red\"\n"),
       "s.show.toml:10:1: unknown key 'color' in [[cue]] (did you mean 'colour'?)"},
      {"unknown_show_key", "[show]\ntitel = \"x\"\n",
       "s.show.toml:2:1: unknown key 'titel' in [show] (did you mean 'title'?)"},
      {"unknown_table", "[cues]\n", "s.show.toml:1:2: unknown key 'cues' in the script (did you mean 'cue'?)"},
      {"unknown_colour", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ncolour = [\"red\", \"bleu\"]\n"),
       "s.show.toml:10:10: unknown colour 'bleu' (did you mean 'blue'?); a colour is a name or "
       "\"#rrggbb\""},
      {"bad_time", cue("at = \"1:5\"\neffect = \"peony\"\nposition = \"P\"\n"),
       "s.show.toml:7:6: cannot read time '1:5': not seconds, m:ss.mmm or h:mm:ss.mmm"},
      {"negative_time", cue("at = -4\neffect = \"peony\"\nposition = \"P\"\n"),
       "s.show.toml:7:6: a show time cannot be negative"},
      {"missing_effect", cue("at = 10\nposition = \"P\"\n"), "s.show.toml:6:1: a cue needs 'effect'"},
      {"wrong_type", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\ncaliber = \"big\"\n"),
       "s.show.toml:10:11: 'caliber' must be a number"},
      {"fan_without_count", cue("at = 10\neffect = \"peony\"\nposition = \"P\"\nangle = [-20, 20]\n"),
       "s.show.toml:10:9: a fan of angles needs a count of 2 or more"},
      {"duplicate_position", site + "[[site.position]]\nname = \"P\"\nat = [5, 5]\n",
       "s.show.toml:7:8: position 'P' is already defined at line 4"},
      {"position_without_at", "[[site.position]]\nname = \"A\"\n",
       "s.show.toml:1:1: a position needs 'at = [x, y]'"},
      {"short_audience", "[site]\naudience = [[0, 0]]\n",
       "s.show.toml:2:12: 'audience' must be a list of 2 or more points [x, y]"},
      {"water_not_boolean", "[site]\nwater = 1\n", "s.show.toml:2:9: 'water' must be true or false"},
      {"wind_one_number", "[site]\nwind = [3]\n", "s.show.toml:2:8: 'wind' must be a list of 2 numbers"},
      {"wind_as_text", "[site]\nwind = \"east\"\n", "s.show.toml:2:8: 'wind' must be a list of 2 numbers"},
      {"wind_too_strong", "[site]\nwind = [30, 4]\n", "s.show.toml:2:8: 'wind' of 30.3 m/s is more than 30 m/s"},
      {"unknown_site_key", "[site]\nwaters = true\n",
       "s.show.toml:2:1: unknown key 'waters' in [site] (did you mean 'water'?)"},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// broken_t. Without it a failure would print the row as raw bytes.
void PrintTo(const broken_t& b, std::ostream* os) { *os << b.name; }

// Adds only the row type to the base. The plain TEST(BrokenScript, ...) cases below do not clash
// with it, since the table's tests are registered as Table/BrokenScript.
class BrokenScript : public ::testing::TestWithParam<broken_t> {};

TEST_P(BrokenScript, GivesItsOneLocatedMessageAndNoShow) {
  const broken_t& b = GetParam();
  const auto c = compile(b.script, "s.show.toml");
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(c.show.empty());
  EXPECT_TRUE(c.script.cues.empty());
  // The whole list is compared, so a second message caused by the same mistake fails just as a
  // wrong one does.
  EXPECT_EQ(c.errors(), std::vector<std::string>{b.message});
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenScript, ::testing::ValuesIn(broken_scripts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenScript, MessagesGoToStandardError) {
  hokuva::compiled_script_t out;
  ::testing::internal::CaptureStderr();
  // No options are passed, so this also checks that reporting to standard error is on by default.
  EXPECT_FALSE(hokuva::compile_script_text("[show]\nseed = -1\n", "x.show.toml", out));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "x.show.toml:2:8: 'seed' must be a whole number, 0 or more\n");
}

TEST(BrokenScript, AFolderGivenAsAnEffectFileIsRefused) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "folder_include";
  std::filesystem::create_directories(dir / "fx");
  const auto c = compile("[library]\ninclude = [\"fx\"]\n" + cue("at = 10\neffect = \"peony\"\nposition = \"P\"\n"),
                         (dir / "s.show.toml").string());
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.errors(), std::vector<std::string>{(dir / "s.show.toml").string() + ":2:11: cannot read the effect file '" +
                                                 (dir / "fx").string() + "': is a folder, not a regular file"});
  // The checks above are EXPECTs, which do not end the test, so the folder is removed even when
  // one fails.
  std::filesystem::remove_all(dir);
}

// Every error is listed, as a compiler lists them, each once: a value in
// error does not make its cue or position fault again further on.
TEST(BrokenScript, EveryErrorIsListedOnce) {
  const std::string text = "[show]\ntitel = \"x\"\n" + site + "[[site.position]]\nname = \"Q\"\nat = [1]\n" +
                           "[[cue]]\nat = true\neffect = \"peony\"\nposition = \"P\"\n" +
                           "[[cue]]\nat = 10\neffect = \"peonie\"\nposition = \"P\"\n" +
                           "[[cue]]\nat = 11\neffect = \"peony\"\nposition = \"Q\"\n" +
                           "[[cue]]\nat = 12\neffect = \"peony\"\nposition = \"R\"\n";
  const auto c = compile(text, "s.show.toml");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.errors(), (std::vector<std::string>{
                            "s.show.toml:2:1: unknown key 'titel' in [show] (did you mean 'title'?)",
                            "s.show.toml:10:6: 'at' must be a list of 2 or 3 numbers",
                            "s.show.toml:12:6: 'at' must be a number of seconds or a time string",
                            "s.show.toml:17:10: unknown effect 'peonie' (did you mean 'peony'?)",
                            "s.show.toml:26:12: unknown position 'R' (did you mean 'P'?)",
                        }));
}

TEST(BrokenScript, PastTwentyErrorsTheRestAreCounted) {
  std::string text = site;
  // Each of the 25 cues has one error, the misspelt effect: 20 are listed and the other 5 become
  // one closing entry, 21 in all.
  for (int i = 0; i < 25; ++i) text += "[[cue]]\nat = 10\neffect = \"peonie\"\nposition = \"P\"\n";
  const auto c = compile(text, "s.show.toml");
  const std::vector<std::string> errors = c.errors();
  ASSERT_EQ(errors.size(), 21u);
  EXPECT_EQ(errors.back(), "s.show.toml:0:0: 5 more errors, not listed: the first 20 are above");
  hokuva::compiled_script_t out;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::compile_script_text(text, "s.show.toml", out));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 21);
  // On standard error the closing line drops the 0:0. The newline in front of the text shows that
  // it starts a line of its own, below another.
  EXPECT_NE(err.find("\ns.show.toml: 5 more errors, not listed: the first 20 are above\n"), std::string::npos) << err;
}

}  // namespace
