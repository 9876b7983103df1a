// The audience's safety as the crew reads it: `hokuva-show check`, `firing`
// and `report` run as a user runs them, each giving the case table's
// warnings in the same words, the report's read back with pdftotext.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sample_plan.h"
#include "test_support/run_program.h"
#include "test_support/safety_cases.h"

namespace {

using test_support::safety_case_t;

// Writes each safety case to a script file, runs the check, firing and report commands on it and
// expects the same warnings from all three. Those on stderr are compared line by line, in order.
// The report's are also looked for in the text of its PDF, where squeeze takes out the spacing
// that line breaks would change and occurrences counts how often each one stands there.
const std::string s_program = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";

// Whole lines are kept in the order printed, so an extra warning, a lost one or a changed order
// makes the comparison fail.
std::vector<std::string> warning_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(": warning: ") != std::string::npos) out.push_back(line);
  return out;
}

// Both the page text and the warning looked for must go through this, or they can't match: "Every
// cue" becomes "Everycue".
std::string squeeze(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class safety_agreement : public testing::TestWithParam<safety_case_t> {};

TEST_P(safety_agreement, check_firing_and_report_give_the_tables_warnings) {
  const safety_case_t& c = GetParam();
  const auto dir = crew_test::scratch_dir(std::string("safety_") + c.name);
  const std::string script = (dir / "case.show.toml").string();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the first command reads it.
  std::ofstream(script) << test_support::safety_script(c);
  std::vector<std::string> expected;
  // The table leaves out the script's path, which depends on the scratch directory, so it is put
  // in front here.
  for (const std::string& w : c.warnings) expected.push_back(script + ":" + w);

  const auto check = test_support::run_program(s_program, {"check", script}, dir);
  // Warnings alone don't fail a command: the status is 0 whether or not the case has any.
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(warning_lines(check.err), expected);

  const auto firing = test_support::run_program(s_program, {"firing", script, "-o", (dir / "case.csv").string()}, dir);
  EXPECT_EQ(firing.status, 0) << firing.err;
  EXPECT_EQ(warning_lines(firing.err), expected);

  const auto report = test_support::run_program(s_program, {"report", script, "-o", (dir / "case.pdf").string()}, dir);
  ASSERT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(warning_lines(report.err), expected);
  const auto text = test_support::run_program("pdftotext", {(dir / "case.pdf").string(), "-"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string pdf = squeeze(text.out);
  // On the safety page and among the warnings.
  for (const std::string& w : expected) EXPECT_EQ(occurrences(pdf, squeeze(w)), 2u) << w << "\n" << text.out;
  // Two mentions for each expected warning and no more, so one that the table doesn't list is
  // noticed too.
  EXPECT_EQ(occurrences(pdf, "warning:"), 2 * expected.size()) << text.out;
  // A case without warnings must say so in words, not just leave the page empty.
  if (expected.empty()) EXPECT_NE(pdf.find("Everycuekeepsitsdistance."), std::string::npos) << text.out;
}

INSTANTIATE_TEST_SUITE_P(cases, safety_agreement, testing::ValuesIn(test_support::safety_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
