// The viewer's overlay keeps a script's safety warnings in sight, in the
// words `check` writes: the shared table of safety cases, opened one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/safety_cases.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::safety_case_t;

class SafetyOverlay : public viewer_test::Viewer, public testing::WithParamInterface<safety_case_t> {};

TEST_P(SafetyOverlay, ShowsTheTablesWarnings) {
  const safety_case_t& c = GetParam();
  const fs::path script = fs::path(folder()) / (std::string(c.name) + ".show.toml");
  std::ofstream(script) << test_support::safety_script(c);
  open({"--window", "--mute", script.string()});
  std::vector<std::string> expected;
  for (const std::string& w : c.warnings) expected.push_back(script.string() + ":" + w);
  EXPECT_EQ(view->m_safety_warnings, expected);
  // Under the status, whatever else the overlay says.
  const std::vector<std::string> lines = view->overlay_state().lines;
  for (const std::string& w : expected) EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w;
  const auto warnings = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find(": warning: ") != std::string::npos; });
  EXPECT_EQ(static_cast<std::size_t>(warnings), expected.size());
  fs::remove(script);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafetyOverlay, testing::ValuesIn(test_support::safety_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
