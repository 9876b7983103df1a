// What `cmake --install` puts in a prefix, checked with the tools a
// desktop and a distribution check it with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installed_tree.h"

namespace {

using install_test::fs::path;
using test_support::read_file;
using test_support::run_program;

class InstalledTree : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so each TEST_F below can
  // take the install as done.
  void SetUp() override { ASSERT_TRUE(tree.ok()) << tree.log(); }
  // GoogleTest makes a new fixture for each test, so each one gets its own install and may write
  // into it without disturbing the others.
  install_test::installed_tree tree;
};

TEST_F(InstalledTree, HoldsEveryFileInItsPlace) {
  for (const std::string& file : install_test::installed_files())
    EXPECT_TRUE(install_test::fs::is_regular_file(tree.prefix() / file)) << file;
}

TEST_F(InstalledTree, ProgramsAreExecutable) {
  for (const std::string& file : install_test::installed_files()) {
    // rfind with position 0 can match only at the start, so this keeps the paths that begin with
    // "bin/".
    if (file.rfind("bin/", 0) != 0) continue;
    struct stat st{};
    ASSERT_EQ(stat((tree.prefix() / file).c_str(), &st), 0) << file;
    // The execute bit for others is the one that counts for a user who is neither the owner nor in
    // the group.
    EXPECT_TRUE(st.st_mode & S_IXOTH) << file;
  }
}

// Width and height from a PNG's header; zero when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const path& file) {
  const std::string bytes = read_file(file);
  // The 24 bytes are the signature (0 to 7), the length of the first chunk (8 to 11), its type
  // "IHDR" (12 to 15), the width (16 to 19) and the height (20 to 23). The size is tested first,
  // so the reads below stay inside the string.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // PNG stores numbers with the high byte first. The bytes 0, 0, 1, 0 make v go 0, 0, 1, 256.
    // Without the cast, a byte of 128 or more could be sign-extended where char is signed and
    // spoil the higher bits.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST_F(InstalledTree, IconsArePngsOfTheSizeTheirFolderNames) {
  // A file that is not a PNG gives 0 by 0, which equals none of these sizes and so fails both
  // checks. The list must agree with the icon sizes in installed_files().
  for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto [w, h] = png_size(tree.prefix() / "share/icons/hicolor" / folder / "apps/hokuva.png");
    EXPECT_EQ(w, size) << folder;
    EXPECT_EQ(h, size) << folder;
  }
}

TEST_F(InstalledTree, CopyrightFileCarriesTheMitLicence) {
  const std::string copyright = read_file(tree.prefix() / "share/doc/hokuva/copyright");
  EXPECT_NE(copyright.find("Copyright: 2026 the hokuva developers\nLicense: Expat\n"), std::string::npos);
  EXPECT_NE(copyright.find("\n Permission is hereby granted, free of charge,"), std::string::npos);
  EXPECT_NE(copyright.find("\n .\n THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos);
  const std::string licence = read_file(path(HOKUVA_SOURCE_DIR) / "LICENSE");
  // Unlike the searches above, this one wants the text at the very start of LICENSE.
  EXPECT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 the hokuva developers\n", 0), 0u);
}

struct validator_case {
  // Ends up in the test's name, so it may hold only letters, digits and underscores and must
  // differ from the other labels of the suite.
  const char* label;
  std::vector<std::string> command;  // the installed file last
  const char* file;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const validator_case& c) { return out << c.label; }

class InstalledFileValidator : public testing::TestWithParam<validator_case> {};

// A validator passes a file when it ends with status 0 and has nothing to say
// on stderr (man --warnings reports there).
TEST_P(InstalledFileValidator, PassesTheFile) {
  const validator_case& c = GetParam();
  if (std::string(c.file).find("hokuva-render") != std::string::npos && !install_test::render_tool_built())
    GTEST_SKIP() << "the render tool is not built";
  // Installed here and not in the fixture, so that a skipped case costs no install.
  install_test::installed_tree tree;
  ASSERT_TRUE(tree.ok()) << tree.log();
  // The first word is the program and the rest are its arguments, so a command must not be empty.
  // {"man", "--warnings", "-l"} runs man with --warnings, -l and the path of the installed page.
  std::vector<std::string> args(c.command.begin() + 1, c.command.end());
  args.push_back((tree.prefix() / c.file).string());
  const auto run = run_program(c.command.front(), args, tree.work());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
}

// man -l reads the given file instead of looking up a page by name, so a page already on the
// machine cannot stand in for the installed one. --no-net keeps appstreamcli off the network. The
// label gives names such as Tools/InstalledFileValidator.PassesTheFile/desktop_entry.
INSTANTIATE_TEST_SUITE_P(
    Tools, InstalledFileValidator,
    testing::Values(
        validator_case{"desktop_entry", {"desktop-file-validate"}, "share/applications/org.hokuva.hokuva.desktop"},
        validator_case{"appstream_metainfo",
                       {"appstreamcli", "validate", "--no-net"},
                       "share/metainfo/org.hokuva.hokuva.metainfo.xml"},
        validator_case{"viewer_man_page", {"man", "--warnings", "-l"}, "share/man/man6/hokuva.6.gz"},
        validator_case{"show_tool_man_page", {"man", "--warnings", "-l"}, "share/man/man1/hokuva-show.1.gz"},
        validator_case{"script_man_page", {"man", "--warnings", "-l"}, "share/man/man5/hokuva-script.5.gz"},
        validator_case{"render_tool_man_page", {"man", "--warnings", "-l"}, "share/man/man1/hokuva-render.1.gz"}),
    [](const testing::TestParamInfo<validator_case>& info) { return std::string(info.param.label); });

TEST_F(InstalledTree, ViewerManPageGivesTheSoundSearchOrderEndingInTheInstalledFolder) {
  // The wide MANWIDTH keeps man from breaking the phrases below over two lines, where a plain
  // search would miss them.
  const auto run = run_program("env", {"MANWIDTH=200", "man", "-l", (tree.prefix() / "share/man/man6/hokuva.6.gz").string()},
                               tree.work());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> order = {"in the folder of the hokuva program itself",
                                          "../share/hokuva/reverb.wav from the folder of the program",
                                          "$XDG_DATA_HOME/hokuva/reverb.wav",
                                          "DIR/hokuva/reverb.wav for each DIR of XDG_DATA_DIRS",
                                          std::string(HOKUVA_DATA_DIR) + "/reverb.wav, where it was installed"};
  std::size_t at = 0;
  for (const std::string& step : order) {
    // Each search starts where the last step was found, so a step that stands only before its
    // predecessor counts as missing. This is what checks the order and not just the presence.
    const std::size_t found = run.out.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << "\n" << run.out;
    at = found;
  }
}

struct completion_case {
  const char* label;
  const char* script;  // the installed completion file of share/bash-completion/completions
  const char* line;    // the words typed so far; the last one is completed
  const char* words;   // what the completion offers, space-separated
};

std::ostream& operator<<(std::ostream& out, const completion_case& c) { return out << c.label; }

class InstalledCompletion : public testing::TestWithParam<completion_case> {};

// Completion runs in a real bash, which sources the installed file and asks
// the function it registered, as bash does at a Tab.
TEST_P(InstalledCompletion, OffersTheWords) {
  const completion_case& c = GetParam();
  if (std::string(c.script) == "hokuva-render" && !install_test::render_tool_built())
    GTEST_SKIP() << "the render tool is not built";
  install_test::installed_tree tree;
  ASSERT_TRUE(tree.ok()) << tree.log();
  const std::string script = (tree.prefix() / "share/bash-completion/completions" / c.script).string();
  // The installed programs on the PATH, as a completion that asks them finds them.
  const std::string program =
      "PATH=\"$3:$PATH\"; source \"$1\"; read -ra COMP_WORDS <<<\"$2\"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
      " f=$(complete -p \"${COMP_WORDS[0]}\" | sed -n 's/.*-F \\([^ ]*\\).*/\\1/p'); \"$f\";"
      " printf '%s\\n' \"${COMPREPLY[*]}\"";
  // After -c and the program text, bash takes the next word as $0, so the script is $1, the typed
  // line $2 and the bin folder $3. "hokuva --look n" splits into three words, which makes
  // COMP_CWORD 2, the index of "n". read drops a trailing space, so a line must end in the word to
  // complete. complete -p prints the registration, sed cuts the function's name out after -F, and
  // the function is called without arguments: it has only the COMP_ variables to go by.
  const auto run = run_program(
      "bash", {"-c", program, "bash", script, c.line, tree.bin("hokuva-show").parent_path().string()}, tree.work());
  EXPECT_EQ(run.status, 0) << run.err;
  // The offers are joined with spaces and compared whole, so their order counts too, and one word
  // too many fails.
  EXPECT_EQ(run.out, std::string(c.words) + "\n") << c.line;
}

// The first word of each line must be a program that the script registers, since complete -p looks
// up the function by it.
INSTANTIATE_TEST_SUITE_P(
    Words, InstalledCompletion,
    testing::Values(completion_case{"viewer_options", "hokuva", "hokuva --mu", "--mute --music --music-offset"},
                    completion_case{"viewer_looks", "hokuva", "hokuva --look n", "night"},
                    completion_case{"viewer_sound_models", "hokuva", "hokuva --sound-model s", "spatial"},
                    completion_case{"show_tool_commands", "hokuva-show", "hokuva-show c", "convert check compile"},
                    completion_case{"show_tool_firing_formats", "hokuva-show", "hokuva-show firing x.toml --format c",
                                    "cobra"},
                    completion_case{"show_tool_firing_options", "hokuva-show", "hokuva-show firing x.toml --f",
                                    "--format --fps"},
                    completion_case{"show_tool_effect_names", "hokuva-show", "hokuva-show effects pe", "peony"},
                    completion_case{"show_tool_built_in_shows", "hokuva-show", "hokuva-show write s",
                                    "susuki simple single"},
                    completion_case{"render_tool_looks", "hokuva-render", "hokuva-render x --look c", "classic"},
                    completion_case{"render_tool_sound_models", "hokuva-render", "hokuva-render x --sound-model p",
                                    "plain"},
                    completion_case{"render_tool_jobs", "hokuva-render", "hokuva-render x --j", "--jobs"}),
    [](const testing::TestParamInfo<completion_case>& info) { return std::string(info.param.label); });

// The check goes one way: an option that the help names and the completion lacks does not fail
// here.
TEST_F(InstalledTree, RenderToolCompletionOffersOnlyOptionsItsUsageNames) {
  if (!install_test::render_tool_built()) GTEST_SKIP() << "the render tool is not built";
  const std::string script = (tree.prefix() / "share/bash-completion/completions/hokuva-render").string();
  const std::string program =
      "source \"$1\"; COMP_WORDS=(hokuva-render x -); COMP_CWORD=2; _hokuva_render;"
      " printf '%s\\n' \"${COMPREPLY[@]}\"";
  // The function is called by its own name here, so renaming it in the completion file breaks this
  // test. Its offers come out one to a line, ready for getline.
  const auto offered = run_program("bash", {"-c", program, "bash", script}, tree.work());
  ASSERT_EQ(offered.status, 0) << offered.err;
  const auto help = run_program(tree.bin("hokuva-render").string(), {"--help"}, tree.work());
  ASSERT_EQ(help.status, 0) << help.err;
  std::istringstream words(offered.out);
  int count = 0;
  // The search also matches inside longer words: a bare "-o" would be found in any long option
  // that starts with "--o". The added space asks for the short option itself.
  for (std::string word; std::getline(words, word); ++count)
    EXPECT_NE(help.out.find(word + (word == "-o" ? " " : "")), std::string::npos) << word;
  // With nothing offered, printf still prints one empty line, and an empty word is found in any
  // text. The loop would then pass with a count of 1, so at least 11 offers are required.
  EXPECT_GT(count, 10);
}

TEST_F(InstalledTree, ShowToolWritesABuiltInShowFromAnUnrelatedFolder) {
  // The shell changes folder first, so the relative show.txt lands in the work folder. exec puts
  // the tool in the shell's place, so the status is the tool's own, and a failed cd also ends with
  // a nonzero one.
  const auto write = run_program("sh", {"-c", "cd \"$1\" && exec \"$2\" write susuki show.txt", "sh",
                                        tree.work().string(), tree.bin("hokuva-show").string()},
                                 tree.work());
  ASSERT_EQ(write.status, 0) << write.err;
  // Reading the file back shows that what was written is a show the tool itself accepts.
  const auto stats = run_program(tree.bin("hokuva-show").string(), {"stats", (tree.work() / "show.txt").string()},
                                 tree.work());
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out, "");
}

// Run from an unrelated folder with data folders that hold nothing, the
// installed render tool finds the sound installed beside it in its tree.
TEST_F(InstalledTree, RenderToolFindsItsInstalledSoundFromAnUnrelatedFolder) {
  if (!install_test::render_tool_built()) GTEST_SKIP() << "the render tool is not built";
  const path empty = tree.work() / "no-data", stage = tree.work() / "stage";
  install_test::fs::create_directories(empty);
  install_test::fs::create_directories(stage);
  // Both data variables name the empty folder, so neither can lead to a sound, and without the
  // display variables the tool is told of no screen to draw on.
  const auto run = run_program(
      "env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XAUTHORITY", "XDG_DATA_HOME=" + empty.string(),
              "XDG_DATA_DIRS=" + empty.string(), "sh", "-c", "cd \"$1\" && exec \"$2\" single --to 0.5 --size 64x64 -o single.mkv",
              "sh", stage.string(), tree.bin("hokuva-render").string()},
      tree.work());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(install_test::fs::is_regular_file(stage / "single.mkv"));
  // That the file exists says nothing of its sound, so ffprobe prints the type of each stream, and
  // "audio" has to be among them.
  const auto streams = run_program("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                               (stage / "single.mkv").string()},
                                   tree.work());
  EXPECT_NE(streams.out.find("audio"), std::string::npos) << "the video has its sound: " << streams.out;
}

}  // namespace
