// Addresses a firing system cannot take, as a user meets them: `hokuva-show
// check` and `hokuva-show firing` both refuse the script, exit 1, and write
// the same message at the same place in it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

// Drives the built program over small scripts, each with one fault in its wiring or pins, and
// compares the error output line by line with the expected message. script_of turns a case into
// script text, the parameterized test runs that text through both commands, and error_lines strips
// warnings before the comparison. The expected messages hold line and column numbers, so they
// depend on the layout script_of builds. The last test goes the other way: its script must pass,
// and the channels it gets are looked up in the written CSV.
const std::string s_program = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";

struct address_case_t {
  const char* m_name;
  const char* m_system;
  // Lines 6 to 15: two positions, their names at line 7 (B1) and 12 (B2),
  // column 8, and what each is wired with (one line, or two for B1).
  const char* m_b1;
  const char* m_b2;
  // From line 16 on.
  const char* m_cues;
  // The error, after "FILE:".
  const char* m_error;
};

std::string script_of(const address_case_t& c) {
  return std::string("[show]\ntitle = \"Addresses\"\nfiring = { system = \"") + c.m_system +
         "\" }\n[site]\naudience = [[-200, -150], [200, -150]]\n"
         "[[site.position]]\nname = \"B1\"\nat = [-60, 0]\n" +
         c.m_b1 + "\n[[site.position]]\nname = \"B2\"\nat = [60, 0]\n" + c.m_b2 + "\n" + c.m_cues;
}

const char* s_peony_b1 = "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\n";

std::vector<std::string> error_lines(const std::string& text) {
  std::vector<std::string> out;
  // Warnings may stand beside the error and are dropped. Whatever else is printed stays, so a
  // second error or a stray line fails the comparison.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(": warning: ") == std::string::npos) out.push_back(line);
  return out;
}

class address_check : public testing::TestWithParam<address_case_t> {};

TEST_P(address_check, check_and_firing_refuse_it_in_the_same_words) {
  const address_case_t& c = GetParam();
  const auto dir = crew_test::scratch_dir(std::string("address_") + c.m_name);
  const std::string script = (dir / "case.show.toml").string();
  // The stream is a temporary that closes at the end of this statement, so the whole script is on
  // disk before the program starts.
  std::ofstream(script) << script_of(c);
  // One entry means exactly one error, and the path must come back just as it was passed in.
  const std::vector<std::string> expected{script + ":" + c.m_error};

  const auto check = test_support::run_program(s_program, {"check", script}, dir);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(error_lines(check.err), expected) << script_of(c);
  const auto firing = test_support::run_program(s_program, {"firing", script, "-o", (dir / "case.csv").string()}, dir);
  EXPECT_EQ(firing.status, 1);
  EXPECT_EQ(error_lines(firing.err), expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "case.csv")) << "nothing is written";
}

// m_name goes into both the test's name and its scratch folder's, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, address_check,
    testing::Values(
        address_case_t{"one_module_at_two_positions", "generic", "modules = [4]\n", "modules = [4]\n", s_peony_b1,
                       "12:8: module 4 is already wired to position B1 (line 7): a module belongs to one position"},
        // 36 pins are two channels of 18 cues: module 3's pins 19 to 36 are channel 4.
        address_case_t{"cobra_cue_19", "cobra", "modules = [3, 4]\npins = 36", "\n", s_peony_b1,
                       "7:8: module 4 shares cobra channels with module 3 of position B1 (line 7): module 3 takes "
                       "channels 3 to 4, module 4 channels 4 to 5 (18 cues a channel)"},
        address_case_t{"cobra_channel_200", "cobra", "modules = [200]\n", "modules = [2]\n", s_peony_b1,
                       "7:8: module 200 is past cobra's last channel, 199"},
        address_case_t{"cobra_module_0", "cobra", "modules = [0]\n", "\n", s_peony_b1,
                       "7:8: module 0 is reserved on cobra: channel 0 is the trigger channel of the script's header"},
        address_case_t{"cobra_module_past_72_pins", "cobra", "\n", "pins = 100\n", s_peony_b1,
                       "12:8: module 2 has 100 pins: cobra modules have at most 72"},
        address_case_t{"too_few_pins", "generic", "modules = [4]\npins = 2", "\n",
                       "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\ncount = 3\nstep = 1\n",
                       "16:1: position B1 has not enough pins for this cue"},
        address_case_t{"a_pin_twice", "generic", "modules = [4]\n", "\n",
                       "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\nmodule = 4\npin = 1\n"
                       "[[cue]]\nat = 20\neffect = \"peony\"\nposition = \"B1\"\nmodule = 4\npin = 1\n",
                       "22:1: module 4 pin 1 of B1 already holds the cue of line 16"}),
    [](const auto& info) { return std::string(info.param.m_name); });

// A module of 72 pins is four Cobra channels from its own number on; the
// modules numbered after it start past them.
TEST(cobra_addresses, a_72_pin_module_takes_four_channels) {
  const auto dir = crew_test::scratch_dir("address_cobra_72");
  const std::string script = (dir / "case.show.toml").string();
  // The name and the error stay empty because this test does not read them. Two shots from pin 18
  // on take pins 18 and 19, one on each side of the first channel's end.
  const address_case_t c{"", "cobra", "modules = [5]\npins = 72", "pins = 72\n",
                         "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"B1\"\nmodule = 5\npin = 18\ncount = 2\n"
                         "step = 1\n[[cue]]\nat = 15\neffect = \"peony\"\nposition = \"B2\"\n",
                         ""};
  std::ofstream(script) << script_of(c);
  const auto check = test_support::run_program(s_program, {"check", script}, dir);
  EXPECT_EQ(check.status, 0) << check.err;
  const auto firing = test_support::run_program(s_program, {"firing", script, "-o", (dir / "case.csv").string()}, dir);
  ASSERT_EQ(firing.status, 0) << firing.err;
  const std::string csv = test_support::read_file(dir / "case.csv");
  EXPECT_NE(csv.find(",channel 5,cue 18,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",channel 6,cue 1,"), std::string::npos) << "pin 19\n" << csv;
  EXPECT_NE(csv.find(",channel 9,cue 1,"), std::string::npos) << "B2's module, after channels 5 to 8\n" << csv;
  // A pin number written without conversion would show up here, since a cobra channel ends at cue
  // 18.
  EXPECT_EQ(csv.find("cue 19"), std::string::npos) << csv;
}

}  // namespace
