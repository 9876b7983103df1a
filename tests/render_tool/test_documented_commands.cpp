// The README's first show and the man pages' examples, run as a newcomer
// runs them: the files they name saved or made in an empty folder, each
// command as written (whole-show videos cut short), with the built programs
// on the PATH.
#include <regex>
#include <sstream>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

std::string source_text(const std::string& relative) {
  return test_support::read_file(fs::path(HOKUVA_SOURCE_DIR) / relative);
}

// The text between `start` and the first `end` after it; empty when absent.
std::string between(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  if (from == std::string::npos) return {};
  const std::size_t to = text.find(end, from + start.size());
  return text.substr(from + start.size(), to == std::string::npos ? std::string::npos : to - from - start.size());
}

// A roff line as the reader sees it.
std::string unroff(std::string line) {
  for (const auto& [code, plain] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}})
    for (std::size_t at; (at = line.find(code)) != std::string::npos;) line.replace(at, code.size(), plain);
  return line;
}

// The lines of a man page's first .nf/.fi block after `heading`.
std::vector<std::string> man_block(const std::string& page, const std::string& heading) {
  std::istringstream in(between(source_text("data/man/" + page), heading + "\n", "\n.fi"));
  std::vector<std::string> lines;
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (line == ".nf") {
      open = true;
    } else if (open) {
      lines.push_back(unroff(line));
    }
  }
  return lines;
}

// Cut short: what is checked is that the command runs.
std::string shortened(std::string command) {
  static const std::regex video(R"(-o [^ ]+\.(mp4|webm|mkv))");
  if (std::regex_search(command, video)) command += " --to 1 --size 64x64";
  return command;
}

// Runs a command line (pipes and all) with the built programs first on the PATH.
run_t run_documented(const fs::path& dir, const std::string& command) {
  const std::string path = std::string(HOKUVA_BIN_DIR) + ":" + std::getenv("PATH");
  return run_in(dir, "env PATH=" + test_support::shell_quote(path) + " sh -c " +
                         test_support::shell_quote(shortened(command)));
}

// Twelve seconds of plucks at 120 bpm: music with a beat to find.
void make_music(const fs::path& dir, const std::string& name) {
  const run_t r = run_in(dir, "sox -n -r 44100 -c 2 pluck.wav synth 0.03 pluck 880 vol 0.6 pad 0 0.47 && sox pluck.wav " +
                                  name + " repeat 23");
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(DocumentedCommands, TheReadmesFirstShowRunsAsWritten) {
  const std::string readme = source_text("README.md");
  const std::string section = between(readme, "## Your first show in five minutes", "\n## ");
  const std::string script = between(section, "```toml\n", "```");
  ASSERT_NE(script.find("[[cue]]"), std::string::npos) << "the first show is found";
  const fs::path dir = testdir();
  std::ofstream(dir / "first.show.toml", std::ios::binary) << script;
  make_music(dir, "music.wav");

  // Every program the section names, from its inline code.
  static const std::regex inline_command("`build/bin/(hokuva[-a-z]* [^`]+)`");
  std::vector<std::string> commands;
  for (auto it = std::sregex_iterator(section.begin(), section.end(), inline_command); it != std::sregex_iterator(); ++it)
    commands.push_back((*it)[1]);
  ASSERT_GE(commands.size(), 7u);
  for (std::string command : commands) {
    // MUSIC stands for the reader's own soundtrack.
    if (const std::size_t at = command.find("MUSIC"); at != std::string::npos) command.replace(at, 5, "music.wav");
    const run_t r = run_documented(dir, command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
  }
  for (const char* made : {"first.show", "first.mp4", "first.csv", "first.pdf", "first.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / made)) << made;
  // The viewer takes it too: it compiles the script as check does, which says nothing is wrong.
  const run_t check = run_documented(dir, "hokuva-show check first.show.toml");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err.find("error"), std::string::npos) << check.err;
}

TEST(DocumentedCommands, TheManPagesExamplesRunAsWritten) {
  const fs::path dir = testdir();
  // The script page's synopsis is the harbour show the render page's example plays.
  std::string harbour;
  for (const std::string& line : man_block("hokuva-script.5.in", ".SH SYNOPSIS")) harbour += line + "\n";
  ASSERT_NE(harbour.find("[[cue]]"), std::string::npos);
  std::ofstream(dir / "harbour.show.toml", std::ios::binary) << harbour;
  make_music(dir, "harbour.flac");
  make_music(dir, "track.flac");
  std::size_t run = 0;
  // hokuva-show's examples first: they write my.txt, which the render examples read.
  for (const char* page : {"hokuva-show.1.in", "hokuva-render.1.in"}) {
    const std::vector<std::string> examples = man_block(page, ".SH EXAMPLES");
    EXPECT_GE(examples.size(), 4u) << page;
    for (const std::string& command : examples) {
      const run_t r = run_documented(dir, command);
      EXPECT_EQ(r.status, 0) << page << ": " << command << "\n" << r.err;
      ++run;
    }
  }
  EXPECT_GE(run, 9u);
  for (const char* made : {"my.txt", "effects.png", "frame.png", "frames/f-00000.png", "show.mp4", "show.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / made)) << made;
}

}  // namespace
