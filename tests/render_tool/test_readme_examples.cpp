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

}  // namespace
