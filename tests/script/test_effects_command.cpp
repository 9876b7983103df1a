// hokuva-show effects run as a user runs it: one effect in text, the whole
// library in JSON, read back by Python's own JSON reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/script.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using run_t = test_support::program_run_t;

// A fresh, empty folder for the running test, named by process and test so that two runs at once
// do not share files. current_test_info() is null outside a test, so call this only while one
// runs. A second call in the same test empties the folder again.
fs::path testdir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::temp_directory_path() / ("hokuva-effects-tests-" + std::to_string(::getpid())) /
                       (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// HOKUVA_BIN_DIR has to be a string literal: the compiler joins it to the text after it.
run_t show_tool(const fs::path& dir, const std::vector<std::string>& args) {
  return test_support::run_program(HOKUVA_BIN_DIR "/hokuva-show", args, dir);
}

// Python reads the JSON and writes each effect back as the text format
// writes its heading and numbers, one line each, with a line of its
// colours; a parse error fails the run.
const char* const s_reader = R"py(
import json, sys
effects = json.load(open(sys.argv[1]))
assert isinstance(effects, list)
for e in effects:
    assert set(e) == {"name", "kind", "summary", "params", "colours"}, e
    print("%s (%s): %s" % (e["name"], e["kind"], e["summary"]))
    for p in e["params"]:
        unit = (" " + p["unit"]) if p["unit"] else ""
        print("  %s = %g  (%g to %g%s)" % (p["name"], p["default"], p["low"], p["high"], unit))
    print("  colour = [%s]" % ", ".join('"%s"' % c for c in e["colours"]))
)py";

// The text of each effect in full, up to and with its colour line.
std::map<std::string, std::string> split_by_effect(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line, name;
  while (std::getline(in, line)) {
    // A line with no indent is a heading, and its first word is the effect's name: "ring (shell):
    // ..." gives "ring". Indented lines go to the last heading seen.
    if (!line.empty() && line[0] != ' ') name = line.substr(0, line.find(' '));
    // s_reader prints no such lines, so they are dropped here to let the command's text and the
    // JSON's compare equal. rfind from position 0 matches only a prefix.
    if (line.rfind("  trail = ", 0) == 0 || line.rfind("  pattern = ", 0) == 0 || line.rfind("  shot_effect = ", 0) == 0)
      continue;
    out[name] += line + "\n";
  }
  return out;
}

TEST(EffectsCommand, OneEffectInTextGivesItsKindSummaryNumbersAndWords) {
  const fs::path dir = testdir();
  const run_t r = show_tool(dir, {"effects", "ring"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const hokuva::effect_def_t* ring = hokuva::find_effect("ring");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(r.out.rfind("ring (shell): " + ring->summary + "\n", 0), 0u) << r.out;
  // The newlines at both ends make each of these a whole line, so a changed default, range or unit
  // fails the test.
  for (const char* line : {"\n  caliber = 100  (50 to 300 mm)\n", "\n  tilt = 0  (0 to 90 degrees)\n",
                           "\n  colour = [\"blue\"]\n", "\n  pattern = \"ring\"\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  for (const auto& p : hokuva::shared_params())
    EXPECT_NE(r.out.find("\n  " + p.name + " = "), std::string::npos) << p.name << " in\n" << r.out;
}

TEST(EffectsCommand, AShellsLiftIsTheClimbACueOfItsDefaultCalibreCompilesTo) {
  hokuva::compiled_script_t script;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  ASSERT_TRUE(hokuva::compile_script_text(
      "[site]\naudience = [[-200, -250], [200, -250]]\n[[site.position]]\nname = \"P\"\nat = [0, 0]\n"
      "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"P\"\n",
      "lift.show.toml", script, quiet));
  const std::vector<hokuva::firework_t> show = hokuva::make_show(script);
  ASSERT_FALSE(show.empty());
  const double shown = hokuva::effect_default(*hokuva::find_effect("peony"), "lift");
  // The cue gives no caliber, so it compiles at the default one. bursttime is held against the
  // lift without the cue's 10 s, so it counts from the launch and not from the start of the show.
  EXPECT_NEAR(shown, show.front().bursttime, 0.005);
  const run_t r = show_tool(testdir(), {"effects", "peony"});
  // The two spaces after the 0 keep this to a lift of exactly 0: "lift = 0.5  " would not match.
  EXPECT_EQ(r.out.find("\n  lift = 0  "), std::string::npos) << "no lift of nothing:\n" << r.out;
}

TEST(EffectsCommand, JsonHoldsEveryEffectWithTheNumbersItsTextGives) {
  const fs::path dir = testdir();
  const run_t json = show_tool(dir, {"effects", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  {
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // written out before Python opens them.
    std::ofstream(dir / "effects.json") << json.out;
    std::ofstream(dir / "reader.py") << s_reader;
  }
  const run_t read = test_support::run_program("python3", {(dir / "reader.py").string(), (dir / "effects.json").string()}, dir);
  ASSERT_EQ(read.status, 0) << read.err;
  const std::map<std::string, std::string> from_json = split_by_effect(read.out);

  const auto& library = hokuva::effect_library();
  // With the sizes equal and each library name found below, the JSON can hold no effect beyond the
  // library's.
  ASSERT_EQ(from_json.size(), library.size()) << read.out;
  for (const hokuva::effect_def_t& effect : library) {
    SCOPED_TRACE(effect.name);
    const auto found = from_json.find(effect.name);
    ASSERT_NE(found, from_json.end());
    const std::string& entry = found->second;
    // The calibre, the effect's own numbers and, for all but a cake, the
    // shared ones every kind of effect takes.
    std::vector<std::string> names{"caliber"};
    for (const auto& p : effect.extra) names.push_back(p.name);
    if (effect.kind != hokuva::effect_kind_t::cake)
      for (const char* shared : {"stars", "burn", "fade", "flicker", "ragged"}) names.push_back(shared);
    if (effect.kind == hokuva::effect_kind_t::aerial)
      for (const auto& p : hokuva::shared_params()) names.push_back(p.name);
    for (const std::string& name : names)
      EXPECT_NE(entry.find("\n  " + name + " = "), std::string::npos) << name << " in\n" << entry;
    char calibre[128];
    // %g as in s_reader, so a whole number prints as 100 and not 100.000000.
    std::snprintf(calibre, sizeof calibre, "\n  caliber = %g  (%g to %g mm)\n", effect.caliber.fallback,
                  effect.caliber.low, effect.caliber.high);
    EXPECT_NE(entry.find(calibre), std::string::npos) << entry;
    // The JSON says what the text of the one effect says.
    const run_t text = show_tool(dir, {"effects", effect.name});
    ASSERT_EQ(text.status, 0) << text.err;
    // The text output goes through split_by_effect as well, so both sides have lost the same
    // lines. An effect missing from it gives an empty string, which fails against the entry.
    EXPECT_EQ(split_by_effect(text.out)[effect.name], entry);
  }
}

TEST(EffectsCommand, RefusesAnUnknownEffectOrFormatInOneLine) {
  const fs::path dir = testdir();
  struct case_t {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  // An effect name the library lacks ends with status 1, a format the tool does not take with
  // status 2. Either way standard output stays empty and the message names the refused word.
  const case_t cases[] = {
      {{"effects", "sparkler"}, 1, "sparkler: no such effect"},
      {{"effects", "--format", "yaml"}, 2, "yaml"},
  };
  for (const case_t& c : cases) {
    const run_t r = show_tool(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
