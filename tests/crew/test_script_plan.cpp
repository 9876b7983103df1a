// A compiled show script as the crew's plan: every ignition of the firing
// script at its shell's launch, every shot of a chase on a pin of its own,
// and the firing and report commands run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "hokuva/crew/firing_plan.h"
#include "hokuva/script/script.h"
#include "hokuva/crew/script_plan.h"
#include "test_support/run_program.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* s_script = R"([show]
title = "Crew"

[site]
audience = [[-200, -150], [200, -150]]
[[site.position]]
name = "B1"
at = [-60, 0]
[[site.position]]
name = "B2"
at = [60, 0]

[[cue]]
at = 12.48
effect = "peony"
caliber = 100
colour = ["red", "white"]
position = "B1"

[[cue]]
at = 20.0
effect = "chrysanthemum"
caliber = 75
position = ["B1", "B2"]
count = 4
step = 0.5
)";

TEST(ScriptPlan, EveryIgnitionIsItsShellsLaunchAndEveryShotHasItsOwnPin) {
  hokuva::compiled_script_t script;
  ASSERT_TRUE(hokuva::compile_script_text(s_script, "crew.show.toml", script));
  const hokuva::crew_plan_t plan = hokuva::plan_from_script(script);
  std::vector<hokuva::firing_event_t> events;
  std::vector<hokuva::firing_error_t> errors;
  ASSERT_EQ(hokuva::plan_firing(plan, events, errors), 0);
  ASSERT_EQ(events.size(), script.cues.size());
  ASSERT_EQ(events.size(), 5u);

  // The launches are sorted because events are expected in order of ignition; only then does index
  // i mean the same shot in both lists.
  std::vector<double> launches;
  for (const hokuva::firework_t& f : hokuva::make_show(script)) launches.push_back(f.launchtime);
  std::sort(launches.begin(), launches.end());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_NEAR(events[i].m_ignition, launches[i], 0.01) << "event " << i;
    EXPECT_NEAR(events[i].m_ignition + events[i].m_prefire, events[i].m_effect_time, 1e-6) << "event " << i;
    if (i) EXPECT_GE(events[i].m_ignition, events[i - 1].m_ignition) << "sorted by ignition";
  }
  // A set drops duplicates, so two shots on the same position, module and pin would make it
  // smaller than the list of events.
  std::set<std::pair<std::string, std::pair<int, int>>> pins;
  for (const hokuva::firing_event_t& e : events) pins.insert({e.m_position, {e.m_module, e.m_pin}});
  EXPECT_EQ(pins.size(), events.size()) << "one pin per shot";
  EXPECT_EQ(events.front().m_line, 13) << "the peony's line";
}

TEST(ScriptPlan, TheCommandsWriteTheFilesAndABrokenScriptLeavesOutUntouched) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::path(testing::TempDir()) / ("script_plan_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "crew.show.toml";
  // The temporary stream is closed at the end of the statement, so the program started below finds
  // the whole script on disk.
  std::ofstream(script) << s_script;
  const std::string tool = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";
  const auto cobra = test_support::run_program(tool, {"firing", script.string(), "--format", "cobra", "-o",
                                                      (dir / "crew.csv").string()}, dir);
  ASSERT_EQ(cobra.status, 0) << cobra.err;
  // Kept for the end of the test, where the failed run has to leave exactly these bytes in
  // crew.csv.
  const std::string csv = test_support::read_file(dir / "crew.csv");
  EXPECT_NE(csv.find("\r\n"), std::string::npos);
  EXPECT_NE(csv.find("peony"), std::string::npos) << csv;
  const auto report = test_support::run_program(tool, {"report", script.string(), "-o", (dir / "crew.pdf").string()}, dir);
  ASSERT_EQ(report.status, 0) << report.err;
  const auto text = test_support::run_program("pdftotext", {(dir / "crew.pdf").string(), "-"}, dir);
  EXPECT_NE(text.out.find("chrysanthemum"), std::string::npos) << text.out;

  // Replaces the script with the same text plus a cue whose effect name is misspelt. The next run
  // writes to the crew.csv that already exists, which is what shows whether a failed run touches
  // it.
  std::ofstream(script) << std::string(s_script) + "\n[[cue]]\nat = 30\neffect = \"peonyy\"\nposition = \"B1\"\n";
  const auto broken = test_support::run_program(tool, {"firing", script.string(), "-o", (dir / "crew.csv").string()}, dir);
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("crew.show.toml:"), std::string::npos) << broken.err;
  EXPECT_EQ(test_support::read_file(dir / "crew.csv"), csv) << "OUT untouched";
  fs::remove_all(dir);
}

}  // namespace
