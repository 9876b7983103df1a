// The sample plan's firing scripts against committed files, byte for byte,
// and the addresses and order behind them.
#include <gtest/gtest.h>

#include <fstream>

#include "hokuva/crew/firing_script.h"
#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

using namespace hokuva;

// Exports the sample plan in each firing format and compares the bytes with a committed file, then
// checks line endings, characters, format names, the refusal of a bad plan and the guarding of
// formula-like cells. Most tests call export_firing_script, which checks the plan and writes the
// file in one step. The line-ending test calls plan_firing itself and hands the events to
// firing_script_text, so it can count lines against events. Each format_case_t pairs a format with
// the name of its expected file.
struct format_case_t {
  firing_format_t m_format;
  const char* m_expected;
};

class firing_script_file : public testing::TestWithParam<format_case_t> {};

TEST_P(firing_script_file, matches_the_expected_file) {
  // The directory carries the format's name, so the two instances don't write to the same path.
  const auto dir = crew_test::scratch_dir(std::string("script_") + firing_format_name(GetParam().m_format));
  const auto path = dir / "script.csv";
  std::vector<firing_error_t> errors;
  ASSERT_TRUE(export_firing_script(crew_test::sample_plan(), GetParam().m_format, path, errors));
  EXPECT_TRUE(errors.empty());
  const auto expected = crew_test::source_path(std::string("expected/") + GetParam().m_expected);
  const std::string written = test_support::read_file(path);
  // When expected files are being updated, the new text is stored before the comparison, which
  // then passes whatever was written; the change has to be read in the diff. Binary mode keeps the
  // CRLF pairs as they are.
  if (crew_test::updating_expected()) std::ofstream(expected, std::ios::binary) << written;
  EXPECT_EQ(written, test_support::read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(formats, firing_script_file,
                         testing::Values(format_case_t{firing_format_t::generic, "harbour_generic.csv"},
                                         format_case_t{firing_format_t::cobra, "harbour_cobra.csv"}),
                         [](const auto& info) { return std::string(firing_format_name(info.param.m_format)); });

TEST(firing_script, every_line_ends_with_crlf_and_cobra_is_ascii) {
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  const crew_plan_t plan = crew_test::sample_plan();
  ASSERT_EQ(plan_firing(plan, events, errors), 0);
  for (firing_format_t format : {firing_format_t::generic, firing_format_t::cobra}) {
    const std::string text = firing_script_text(format, plan, events);
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      ++lines;
      // i > 0 is tested first, so a newline at the very start fails instead of reading before the
      // text.
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << firing_format_name(format) << " at " << i;
    }
    // One heading line and one line for each event: the sample plan's 12 events give 13 lines.
    EXPECT_EQ(lines, events.size() + 1) << firing_format_name(format);
    EXPECT_EQ(text.back(), '\n');
    if (format == firing_format_t::cobra) {
      // Besides the line ends, only 0x20 to 0x7e may appear. A tab or any byte of a UTF-8 letter
      // such as "é" fails, but the generic format is not held to this.
      for (unsigned char c : text) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7f));
    }
  }
}

TEST(firing_script, format_names) {
  // Left without a value, so it is read only after a call that returned true.
  firing_format_t format;
  EXPECT_TRUE(firing_format_of_name("cobra", format));
  EXPECT_EQ(format, firing_format_t::cobra);
  EXPECT_TRUE(firing_format_of_name("generic", format));
  EXPECT_EQ(format, firing_format_t::generic);
  // Names are matched with their case, and an empty name is refused.
  EXPECT_FALSE(firing_format_of_name("Cobra", format));
  EXPECT_FALSE(firing_format_of_name("", format));
}

TEST(firing_script, nothing_is_written_when_a_check_fails) {
  const auto dir = crew_test::scratch_dir("script_refused");
  crew_plan_t plan = crew_test::sample_plan();
  plan.m_cues[0].m_prefire = 5;  // ignition before show time 0
  std::vector<firing_error_t> errors;
  EXPECT_FALSE(export_firing_script(plan, firing_format_t::cobra, dir / "script.csv", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].m_line, 12);
  // A refused plan leaves no file at all, not even an empty one that could be taken for a script.
  EXPECT_FALSE(std::filesystem::exists(dir / "script.csv"));
}

}  // namespace

namespace {

// A name a spreadsheet would run as a formula is written as text; a strict
// CSV reader (Python's) reads every cell back, the guard's apostrophe first.
TEST(firing_script, generic_cells_that_look_like_formulas_are_guarded) {
  const auto dir = crew_test::scratch_dir("script_formulas");
  // cell is the value after the CSV reader has taken off the quoting. A leading =, +, -, @ or tab
  // gets the apostrophe; an = further in or a comma does not.
  const struct {
    std::string name, cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"+1+2", "'+1+2"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"A=1", "A=1"},
      {"A,b", "A,b"},
  };
  for (const auto& c : cases) {
    crew_plan_t plan = crew_test::sample_plan();
    // The position and the cues that refer to it must be renamed together, or the cues would point
    // to a position that is not on the site and the export would fail.
    plan.m_positions[0].m_name = c.name;
    for (crew_cue_t& cue : plan.m_cues)
      for (std::string& p : cue.m_positions)
        if (p == "B1") p = c.name;
    const auto path = dir / "formulas.csv";
    std::vector<firing_error_t> errors;
    ASSERT_TRUE(export_firing_script(plan, firing_format_t::generic, path.string(), errors)) << c.name;
    // strict=True makes malformed quoting an error, which shows up as a non-zero status. Only the
    // first of the sorted position names is printed, so the renamed one has to sort ahead of the
    // others; the apostrophe comes before digits and letters.
    const auto read = test_support::run_program(
        "python3",
        {"-c",
         "import csv,sys\n"
         "rows=list(csv.reader(open(sys.argv[1],newline=''),strict=True))\n"
         "col=rows[0].index('POSITION')\n"
         "print(sorted(set(r[col] for r in rows[1:]))[0],end='')",
         path.string()},
        dir);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, c.cell) << c.name;
  }
}

}  // namespace
