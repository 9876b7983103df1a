// The README's examples of the show tool and the render tool, run as a
// newcomer runs them: in order, in an empty folder, with the built programs
// on the PATH.
#include <sstream>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

// The lines of the README's shell blocks that start with one of these words,
// without their comments.
std::vector<std::string> example_commands(const std::vector<std::string>& programs) {
  std::istringstream readme(test_support::read_file(fs::path(HOKUVA_SOURCE_DIR) / "README.md"));
  std::vector<std::string> commands;
  bool in_block = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      in_block = line == "```sh";
      continue;
    }
    if (!in_block) continue;
    for (const std::string& p : programs)
      if (line.rfind(p + " ", 0) == 0) {
        const std::size_t hash = line.find(" #");
        std::string command = line.substr(0, hash);
        while (!command.empty() && command.back() == ' ') command.pop_back();
        commands.push_back(command);
      }
  }
  return commands;
}

TEST(ReadmeExamples, TheShowAndRenderCommandsWorkAsWritten) {
  const std::vector<std::string> commands = example_commands({"hokuva-show", "hokuva-render", "mkdir"});
  ASSERT_GE(commands.size(), 8u) << "the README's examples are found";
  const fs::path dir = testdir();
  const std::string path = "PATH=" + test_support::shell_quote(std::string(HOKUVA_BIN_DIR) + ":" + std::getenv("PATH"));
  // The README converts a handmade show of the reader's; a written one stands in for it.
  ASSERT_EQ(run_in(dir, "env " + path + " hokuva-show write single handmade.txt").status, 0);
  for (const std::string& command : commands) {
    // The whole-show videos are kept short: what is checked is that the command runs.
    std::string line = command;
    if (line.find("-o show.") != std::string::npos) line += " --to 1 --size 64x64";
    const run_t r = run_in(dir, "env " + path + " " + line);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
  }
  for (const char* made : {"my.txt", "frame.png", "out/f-00000.png", "show.mp4", "show.webm"})
    EXPECT_TRUE(fs::is_regular_file(dir / made)) << made;
}

// Every line of every shell block is run above, or is one of these, each
// covered where it can be: a new block fails here until it is run somewhere.
TEST(ReadmeExamples, EveryShellBlockLineIsRunOrCoveredByANamedTest) {
  const std::vector<std::string> run_above{"hokuva-show", "hokuva-render", "mkdir"};
  const std::vector<std::pair<std::string, std::string>> covered{
      // The entry points: ./test is this suite; ./run makes a build tree of its own, then starts the viewer.
      {"./run [SHOWFILE]", "the suite's own build runs the same programs"},
      {"./test", "this suite"},
      // The install block: tests/install installs, packages and builds without the test libraries.
      {"cmake -S . -B build -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr/local", "BuildWithoutTests"},
      {"cmake --build build -j\"$(nproc)\"", "BuildWithoutTests"},
      {"sudo cmake --install build", "InstalledFiles"},
      {"cd build && cpack -G DEB", "DebianPackage"},
      // A synopsis, not a command.
      {"hokuva [options] [SHOWFILE]", "ViewerCommandLine and Options"},
  };
  std::istringstream readme(test_support::read_file(fs::path(HOKUVA_SOURCE_DIR) / "README.md"));
  bool in_block = false;
  std::size_t lines = 0;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      in_block = line == "```sh";
      continue;
    }
    // Blank lines and comments carried on from the line before.
    if (!in_block || line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#')
      continue;
    ++lines;
    std::string command = line.substr(0, line.find(" #"));
    while (!command.empty() && command.back() == ' ') command.pop_back();
    bool known = false;
    for (const std::string& p : run_above) known |= command.rfind(p + " ", 0) == 0;
    for (const auto& [c, by] : covered) known |= command == c;
    EXPECT_TRUE(known) << "a README command that no test runs: " << command;
  }
  EXPECT_GE(lines, 15u);
}

}  // namespace
