// hokuva-show compile and check on scripts, run as a designer runs them: a
// broken script gives its one located line and status 1 and leaves OUT as
// it was; a good one writes a show file every reader takes.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "hokuva/script/recipe_player.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/show_physics.h"
#include "script_fixture.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace script_test;

// name becomes the test's suffix, so it may hold letters, digits and underscores only. located
// leaves out the path, which depends on the temporary directory.
struct broken_command_t {
  const char* name;
  std::string script;
  std::string located;  // after "PATH:"
};

class CompileCommand : public ::testing::TestWithParam<broken_command_t> {
 protected:
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path m_dir = fs::path(testing::TempDir()) / ("compile_command_" + std::to_string(::getpid()));
  std::string m_tool = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";
  void SetUp() override { fs::create_directories(m_dir); }
  void TearDown() override { fs::remove_all(m_dir); }
};

TEST_P(CompileCommand, ABrokenScriptGivesOneLocatedLineStatusOneAndLeavesOutAsItWas) {
  const fs::path script = m_dir / "s.show.toml", out = m_dir / "out.show";
  // Both streams are temporaries, closed at the end of their statement, so the files are complete
  // before the tool starts.
  std::ofstream(script) << GetParam().script;
  std::ofstream(out) << "the previous show\n";
  const auto compile = test_support::run_program(m_tool, {"compile", script.string(), "-o", out.string()}, m_dir);
  EXPECT_EQ(compile.status, 1);
  // Comparing the whole of stderr rules out a second message as well as a wrong one.
  EXPECT_EQ(compile.err, script.string() + ":" + GetParam().located + "\n");
  EXPECT_EQ(test_support::read_file(out), "the previous show\n") << "OUT untouched";
  const auto check = test_support::run_program(m_tool, {"check", script.string()}, m_dir);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, compile.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompileCommand,
    ::testing::Values(
        broken_command_t{"syntax", one_position_site() + "[[cue]\nat = 1\n",
                         "6:7: not valid TOML in a [table] header: expected ']', found the end of the line"},
        broken_command_t{"unknown_effect", single_cue("peonie", 10), "8:10: unknown effect 'peonie' (did you mean 'peony'?)"},
        broken_command_t{"out_of_range", single_cue("peony", 10, "caliber = 500\n"),
                         "10:11: caliber 500 is out of range for peony (allowed 50 to 300 mm)"}),
    [](const ::testing::TestParamInfo<broken_command_t>& info) { return std::string(info.param.name); });

// TEST_F runs this once on the same fixture, outside the table, so it must not call GetParam.
TEST_F(CompileCommand, AGoodScriptWritesAShowFileTheShowToolReads) {
  const fs::path script = m_dir / "good.show.toml", out = m_dir / "good.show";
  std::ofstream(script) << single_cue("peony", 10);
  const auto compile = test_support::run_program(m_tool, {"compile", script.string(), "-o", out.string()}, m_dir);
  // Without a written show file the stats run below would mean nothing, so a failure stops here.
  ASSERT_EQ(compile.status, 0) << compile.err;
  EXPECT_EQ(compile.err, "");
  const auto stats = test_support::run_program(m_tool, {"stats", out.string()}, m_dir);
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("shells: 1"), std::string::npos) << stats.out;
  const auto check = test_support::run_program(m_tool, {"check", script.string()}, m_dir);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("0 warnings"), std::string::npos) << check.out;
}

// check counts what a designer counts, and refuses a script whose music the
// viewer and the render tool would refuse.
TEST_F(CompileCommand, CheckCountsCuesAndShotsAndRefusesMissingMusic) {
  const fs::path script = m_dir / "chase.show.toml";
  const std::string cues = single_cue("peony", 10, "count = 3\nstep = 0.5\n") +
                           "[[cue]]\nat = 20\neffect = \"willow\"\nposition = \"P\"\n";
  std::ofstream(script) << cues;
  const auto check = test_support::run_program(m_tool, {"check", script.string()}, m_dir);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, script.string() + ": 2 cues, 4 shots, 0 warnings\n");

  std::ofstream(script) << "[show]\nmusic = \"gone.wav\"\n" + cues;
  const auto missing = test_support::run_program(m_tool, {"check", script.string()}, m_dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, script.string() + ": the music '" + (m_dir / "gone.wav").string() +
                             "' cannot be read: No such file or directory\n");
}

}  // namespace

namespace {

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// The compiled show file and the script played through its recipes draw
// the same stars at every moment asked: the same count and order, each
// number within what the show file's decimal rounding of a shell's
// velocities grows to along its path. By design the script draws each
// star's trail from its own path where the show file holds rows of trail
// sparks: the file's stars are its points without those layers, and the
// script's are its points that are no trail's.
TEST_F(CompileCommand, FrameOfAScriptEqualsFrameOfItsCompiledShowFile) {
  const fs::path script = fs::path(HOKUVA_SOURCE_DIR) / "examples" / "five-positions.show.toml";
  const fs::path out = m_dir / "five.show";
  const auto compile = test_support::run_program(m_tool, {"compile", script.string(), "-o", out.string()}, m_dir);
  ASSERT_EQ(compile.status, 0) << compile.err;
  std::vector<hokuva::firework_t> stars;
  ASSERT_TRUE(hokuva::load(out.string().c_str(), stars));
  for (hokuva::firework_t& f : stars)
    for (hokuva::fire_t& star : f.fires)
      std::erase_if(star.powders, [](const hokuva::powder_t& p) { return p.delay != 0.0f; });
  hokuva::raise_for_playing(stars);
  hokuva::compiled_script_t compiled;
  ASSERT_TRUE(hokuva::compile_script_file(script.string(), compiled));
  hokuva::recipe_player_t player(compiled.shells);
  for (const char* t : {"0.5", "4.2", "9.75", "30"}) {
    const auto from_file = test_support::run_program(m_tool, {"frame", out.string(), t}, m_dir);
    const auto from_script = test_support::run_program(m_tool, {"frame", script.string(), t}, m_dir);
    ASSERT_EQ(from_script.status, 0) << from_script.err;
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    // Which of the script's points are stars, as the player says.
    std::vector<hokuva::primitive_t> points, expected;
    std::vector<hokuva::point_look_t> looks;
    player.evaluate(std::stof(t), points);
    player.looks(std::stof(t), points.size(), looks);
    const std::vector<double> all = numbers(from_script.out);
    ASSERT_EQ(all.size(), 8 * looks.size()) << "at " << t;
    std::vector<double> a, b;
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (looks[i].head > 0.5f) a.insert(a.end(), all.begin() + 8 * i, all.begin() + 8 * (i + 1));
    hokuva::evaluator_t evaluator;
    evaluator.reset(stars);
    evaluator.evaluate(stars, std::stof(t), expected);
    for (const hokuva::primitive_t& p : expected)
      b.insert(b.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a});
    ASSERT_EQ(a.size(), b.size()) << "at " << t;
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_NEAR(a[i], b[i], 1e-4 * std::max(1.0, std::fabs(b[i])) + 1e-2) << "at " << t << ", number " << i;
    // The file's own frame: its stars and their sparks.
    EXPECT_GE(numbers(from_file.out).size(), b.size()) << "at " << t;
    if (std::string(t) == "4.2") EXPECT_FALSE(from_script.out.empty());
  }
}

}  // namespace

namespace {

// stats of a script, its stars made one shot at a time, says what stats of
// its compiled show file says.
TEST_F(CompileCommand, StatsOfAScriptEqualsStatsOfItsCompiledShowFile) {
  const fs::path script = fs::path(HOKUVA_SOURCE_DIR) / "examples" / "five-positions.show.toml";
  const fs::path out = m_dir / "five.show";
  ASSERT_EQ(test_support::run_program(m_tool, {"compile", script.string(), "-o", out.string()}, m_dir).status, 0);
  const auto from_file = test_support::run_program(m_tool, {"stats", out.string()}, m_dir);
  const auto from_script = test_support::run_program(m_tool, {"stats", script.string()}, m_dir);
  ASSERT_EQ(from_script.status, 0) << from_script.err;
  EXPECT_EQ(from_script.out, from_file.out);
  EXPECT_NE(from_script.out.find("most points any frame can draw: "), std::string::npos);
}

}  // namespace
