// Firing addresses, timecode and firing system written in a show script:
// carried to the crew's plan, checked with the line of the cue at fault, and
// a committed script's exports against committed files, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hokuva/crew/firing_plan.h"
#include "hokuva/script/script.h"
#include "hokuva/crew/script_plan.h"
#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

using namespace hokuva;

// Follows a show script to the crew along two routes: hokuva-show run on a committed script, and
// in-process tests that compile a script, turn it into a plan with plan_from_script and let
// plan_firing fill events and errors. Faults can surface while compiling or while planning, so the
// broken_address cases gather errors from whichever stage reports them. Scripts built here are
// checked by line number, so the number of lines in the helper texts is part of what the tests
// expect.
const std::string s_committed = crew_test::source_path("scripts/addresses.show.toml").string();

struct export_case_t {
  const char* m_name;
  std::vector<std::string> m_format;  // the command line's choice, none: the script's
  const char* m_expected;
};

class script_export : public testing::TestWithParam<export_case_t> {};

TEST_P(script_export, matches_the_expected_file) {
  const export_case_t& c = GetParam();
  // The case name goes into the folder name, which keeps the firing.csv files of the cases apart.
  const auto dir = crew_test::scratch_dir(std::string("addresses_") + c.m_name);
  const auto out = dir / "firing.csv";
  std::vector<std::string> args{"firing", s_committed, "-o", out.string()};
  args.insert(args.end(), c.m_format.begin(), c.m_format.end());
  const auto run = test_support::run_program(std::string(HOKUVA_BIN_DIR) + "/hokuva-show", args, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto expected = crew_test::source_path(std::string("expected/") + c.m_expected);
  const std::string written = test_support::read_file(out);
  // Update mode rewrites a committed file only from a case that names a format. The scripts_own
  // case shares addresses_cobra.csv with cobra, so it has to match that file without ever writing
  // it. The temporary stream closes at the end of this statement, so the comparison below reads a
  // finished file.
  if (crew_test::updating_expected() && !c.m_format.empty()) std::ofstream(expected, std::ios::binary) << written;
  EXPECT_EQ(written, test_support::read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(formats, script_export,
                         testing::Values(export_case_t{"generic", {"--format", "generic"}, "addresses_generic.csv"},
                                         export_case_t{"cobra", {"--format", "cobra"}, "addresses_cobra.csv"},
                                         export_case_t{"scripts_own", {}, "addresses_cobra.csv"}),
                         [](const auto& info) { return std::string(info.param.m_name); });

TEST(script_addresses, the_scripts_numbers_reach_every_event) {
  compiled_script_t script;
  ASSERT_TRUE(compile_script_file(s_committed, script));
  const crew_plan_t plan = plan_from_script(script);
  EXPECT_EQ(plan.m_show.m_fps, 25);
  EXPECT_EQ(plan.m_show.m_lead_in_s, 8);
  EXPECT_EQ(plan.m_show.m_resolution_s, 0.1);
  EXPECT_EQ(plan_from_script(script, 30).m_show.m_fps, 30) << "the command line's rate wins";
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  ASSERT_EQ(plan_firing(plan, events, errors), 0);
  struct address_t {
    int m_line;
    std::string m_position;
    int m_module, m_pin;
    // Lets EXPECT_EQ compare the two vectors whole; without it the comparison does not compile.
    bool operator==(const address_t&) const = default;
  };
  std::vector<address_t> got;
  for (const firing_event_t& e : events) got.push_back({e.m_line, e.m_position, e.m_module, e.m_pin});
  const std::vector<address_t> expected{
      {26, "B1", 4, 1},  // in order on B1's first module
      {32, "B1", 4, 2}, {32, "B2", 9, 1}, {32, "B1", 5, 1}, {32, "B2", 9, 2},  // the chase fills module 4, then 5
      {40, "B2", 9, 3},  // given, and stepped around by the chase
      {48, "F1", 1, 16}, {48, "F1", 1, 17}, {48, "F1", 1, 18},  // a given pin and the next ones
  };
  EXPECT_EQ(got, expected);
}

// A script of two positions with two-pin modules; each case adds to it.
std::string broken_script(const std::string& show, const std::string& cues) {
  return "[show]\ntitle = \"Broken\"\n" + show +
         "\n[site]\n"
         "[[site.position]]\nname = \"B1\"\nat = [-60, 0]\nmodules = [4]\npins = 2\n"
         "[[site.position]]\nname = \"B2\"\nat = [60, 0]\n" +
         cues;
}

struct broken_case_t {
  const char* m_name;
  std::string m_show, m_cues;
  // Pin clashes and shortages are expected on the [[cue]] line, a bad key on its own line: pin = 0
  // after a peony and its module is 13 + 4 + 1 = 18.
  unsigned m_line;  // of the error
  const char* m_says;
};

class broken_address : public testing::TestWithParam<broken_case_t> {};

// Line 13 is the first line after the site, 14 when the show has a line of its own.
TEST_P(broken_address, is_an_error_on_its_cues_line) {
  const broken_case_t& c = GetParam();
  const std::string text = broken_script(c.m_show, c.m_cues);
  std::vector<script_diagnostic_t> diagnostics;
  compile_options_t options;
  options.report = false;
  options.diagnostics = &diagnostics;
  compiled_script_t script;
  std::vector<std::pair<unsigned, std::string>> found;
  // A script that compiles goes on to planning, so errors of both stages end up in one list of
  // line and text. Warnings are left out, or one ahead of the error would be taken for the first
  // finding.
  if (compile_script_text(text, "broken.show.toml", script, options)) {
    std::vector<firing_event_t> events;
    std::vector<firing_error_t> errors;
    plan_firing(plan_from_script(script), events, errors);
    for (const firing_error_t& e : errors) found.emplace_back(static_cast<unsigned>(e.m_line), e.m_text);
  } else {
    for (const script_diagnostic_t& d : diagnostics)
      if (!d.warning) found.emplace_back(d.line, d.message);
  }
  // Fails a script that got through both stages and guards the front() calls below. Only the first
  // finding is compared, so further errors do not matter.
  ASSERT_FALSE(found.empty()) << text;
  EXPECT_EQ(found.front().first, c.m_line) << found.front().second;
  EXPECT_NE(found.front().second.find(c.m_says), std::string::npos) << found.front().second;
}

const std::string s_peony = "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\n";  // 4 lines

INSTANTIATE_TEST_SUITE_P(
    checks, broken_address,
    testing::Values(
        broken_case_t{"two_cues_on_one_pin", "", s_peony + "module = 4\npin = 1\n" + s_peony.substr(0, 8) +
                                                  "at = 20\neffect = \"peony\"\nposition = \"B1\"\nmodule = 4\npin = 1\n",
                      19, "module 4 pin 1 of B1 already holds the cue of line 13"},
        broken_case_t{"one_pin_lit_twice_within_the_resolution", "firing = { resolution = 0.1 }\n",
                      s_peony + "module = 4\npin = 2\n" + s_peony.substr(0, 8) +
                          "at = 10.05\neffect = \"peony\"\nposition = \"B1\"\nmodule = 4\npin = 2\n",
                      20, "lit twice within 0.10 s (line 14)"},
        broken_case_t{"position_without_enough_pins", "",
                      "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\ncount = 3\nstep = 1\n", 13,
                      "position B1 has not enough pins"},
        broken_case_t{"given_pin_past_its_module", "", s_peony + "module = 4\npin = 2\ncount = 2\nstep = 1\n", 13,
                      "module 4 pin 3 is not on position B1"},
        broken_case_t{"module_not_wired_to_the_position", "", s_peony + "module = 7\npin = 1\n", 17,
                      "module 7 is not wired to position 'B1'"},
        broken_case_t{"module_without_a_pin", "", s_peony + "module = 4\n", 17, "needs both 'module' and 'pin'"},
        broken_case_t{"pin_zero", "", s_peony + "module = 4\npin = 0\n", 18, "'pin' must be a whole number from 1"},
        broken_case_t{"timecode_rate", "timecode = { fps = 28 }\n", "", 3, "'fps' must be 24, 25, 29.97"},
        broken_case_t{"lead_in", "timecode = { lead_in = -1 }\n", "", 3, "'lead_in' must be 0 to 3600"},
        broken_case_t{"unknown_system", "firing = { system = \"cobr\" }\n", "", 3, "did you mean 'cobra'"},
        broken_case_t{"resolution", "firing = { resolution = 0 }\n", "", 3, "'resolution' must be more than 0"},
        broken_case_t{"unknown_timecode_key", "timecode = { rate = 30 }\n", "", 3, "unknown key 'rate'"}),
    [](const auto& info) { return std::string(info.param.m_name); });

TEST(script_addresses, a_module_listed_twice_or_no_pins_is_refused) {
  for (const char* position : {"modules = [1, 1]\n", "pins = 0\n", "modules = []\n"}) {
    const std::string text = std::string("[site]\n[[site.position]]\nname = \"B1\"\nat = [0, 0]\n") + position;
    std::vector<script_diagnostic_t> diagnostics;
    compile_options_t options;
    options.report = false;
    options.diagnostics = &diagnostics;
    compiled_script_t script;
    EXPECT_FALSE(compile_script_text(text, "broken.show.toml", script, options)) << position;
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(diagnostics.front().line, 5u) << position;
  }
}

// A cue that launches before the script's time 0 gives the show a pre-roll:
// the firing script counts from the first launch, inside no lead-in.
TEST(script_preroll, fires_from_the_first_launch) {
  const std::string text = broken_script("", s_peony.substr(0, 8) + "at = 1\neffect = \"peony\"\nposition = \"B1\"\n" + s_peony);
  compile_options_t options;
  options.report = false;
  compiled_script_t script;
  ASSERT_TRUE(compile_script_text(text, "preroll.show.toml", script, options));
  // Without this check a pre-roll of 0 would satisfy the effect times below and show nothing about
  // the shift.
  ASSERT_GT(script.preroll, 3.0);
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  plan_firing(plan_from_script(script), events, errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front().m_text;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].m_ignition, 0.0);
  // Both effects move by the same amount: a pre-roll of 3.5 s would put them at 4.5 s and 13.5 s.
  EXPECT_DOUBLE_EQ(events[0].m_effect_time, 1.0 + script.preroll);
  EXPECT_DOUBLE_EQ(events[1].m_effect_time, 10.0 + script.preroll);
}

}  // namespace
