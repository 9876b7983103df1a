// Recorded cues appended to a script as text and taken out again: the
// script's own bytes, comments and layout stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hokuva/script/script.h"
#include "hokuva/script/script_edit.h"

namespace {

namespace fs = std::filesystem;

// Appends cue tables to a script as text, takes them out again and compares the file's bytes, read
// in binary so that nothing is translated. append_to_file hands back the exact text it added, with
// any newline it had to put first, and remove_from_file needs that same text to undo it. The
// ScriptEditFiles fixture gives each test a fresh copy of s_script, and its tests look at the file
// itself: its links, its mode and its kind.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The uneven spacing, the trailing comments and the missing last newline are there to be kept: an
// editor that parsed the script and wrote it out anew would lose them.
const std::string s_script =
    "# A show with a comment\n[site]\naudience = [[-500, -400], [500, -400]]  # the crowd\n"
    "[[site.position]]\nname = \"P\"\nat = [0, 0]\n\n[[cue]]   # first\nat = 8\neffect = \"peony\"\n"
    "position = \"P\"";  // no newline at the end

TEST(ScriptEdit, RecordedCuesAreAppendedAndTakenOutAgainByteForByte) {
  const fs::path dir = fs::temp_directory_path() / ("hokuva_script_edit_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "show.show.toml";
  std::ofstream(path, std::ios::binary) << s_script;

  struct case_t {
    hokuva::recorded_cue_t cue;
    double time;
  };
  // The third cue names a position the site lacks, so it tests the quoting alone and its time of
  // -1 is not compared.
  const case_t cases[] = {{{"0:12.250", "willow", 75, "P"}, 12.25},
                          {{"14.5", "mine", 0, "P"}, 14.5},
                          {{"0:16.000", "peony", 0, "P\"x"}, -1}};  // a name quoted as TOML wants
  std::vector<std::string> appended;
  for (const case_t& c : cases) {
    std::string text;
    ASSERT_TRUE(hokuva::append_to_file(path.string(), hokuva::cue_table_text(c.cue), text));
    appended.push_back(text);
  }
  const std::string edited = read(path);
  EXPECT_EQ(edited.substr(0, s_script.size()), s_script) << "the script's own text is untouched";
  EXPECT_EQ(appended[0].substr(0, 11), "\n\n[[cue]]\na") << "a newline ends the last line first";
  EXPECT_NE(edited.find("position = \"P\\\"x\"\n"), std::string::npos);

  // This cue has to go before the compile, since the script has no position of that name. The
  // three cues left are the script's own and the first two recorded.
  ASSERT_TRUE(hokuva::remove_from_file(path.string(), appended[2]));
  hokuva::compiled_script_t compiled;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  ASSERT_TRUE(hokuva::compile_script_file(path.string(), compiled, quiet));
  ASSERT_EQ(compiled.cues.size(), 3u);
  for (const case_t& c : {cases[0], cases[1]}) {
    // The effect is enough to find a recorded cue, because the script's own cue is a peony and
    // neither of these two is.
    const auto found = std::find_if(compiled.cues.begin(), compiled.cues.end(),
                                    [&](const auto& r) { return r.effect == c.cue.effect; });
    ASSERT_NE(found, compiled.cues.end()) << c.cue.effect;
    EXPECT_NEAR(found->effect_time, c.time, 1e-9) << c.cue.effect;
    if (c.cue.caliber > 0) EXPECT_FLOAT_EQ(found->caliber, c.cue.caliber) << c.cue.effect;
  }

  // The newest goes first, so each text stands at the end of the file when it is taken out. The
  // first one holds the newline that ended the script's last line, and removing it restores the
  // open ending.
  ASSERT_TRUE(hokuva::remove_from_file(path.string(), appended[1]));
  ASSERT_TRUE(hokuva::remove_from_file(path.string(), appended[0]));
  EXPECT_EQ(read(path), s_script) << "undone, the script is byte for byte as it was";
  EXPECT_FALSE(hokuva::remove_from_file(path.string(), appended[0])) << "nothing left to take out";
  EXPECT_EQ(read(path), s_script);
  EXPECT_FALSE(fs::exists(path.string() + ".part"));
  std::string text;
  EXPECT_FALSE(hokuva::append_to_file((dir / "none.toml").string(), "x", text));
  fs::remove_all(dir);
}

class ScriptEditFiles : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("hokuva_script_edit_files_" + std::to_string(getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir / "show.show.toml";
    std::ofstream(m_path, std::ios::binary) << s_script;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir, m_path;
};

// One C press with any position name leaves a script that still compiles
// and names the same position.
TEST_F(ScriptEditFiles, AnyPositionNameIsWrittenAsValidToml) {
  const std::string name = std::string("a\nb\tc\r\x01\x1f\x7f\"\\ \xc3\xa9");
  std::ofstream(m_path, std::ios::binary)
      << "[site]\naudience = [[-500, -400], [500, -400]]\n[[site.position]]\nname = \"a\\nb\\tc\\r\\u0001\\u001F"
         "\\u007F\\\"\\\\ \xc3\xa9\"\nat = [0, 0]\n";
  std::string appended;
  ASSERT_TRUE(hokuva::append_to_file(m_path.string(), hokuva::cue_table_text({"0:12.000", "peony", 0, name}), appended));
  hokuva::compiled_script_t compiled;
  ASSERT_TRUE(hokuva::compile_script_file(m_path.string(), compiled)) << read(m_path);
  ASSERT_EQ(compiled.cues.size(), 1u);
  EXPECT_EQ(compiled.cues[0].position, name);
}

// The temporary file has a name of its own: links planted at the names
// once used are never followed.
TEST_F(ScriptEditFiles, PlantedLinksBesideTheScriptAreNotFollowed) {
  const fs::path victim = m_dir / "victim";
  std::ofstream(victim) << "keep";
  // A writer that opened this name would follow the link and overwrite the victim.
  fs::create_symlink(victim, m_path.string() + ".part");
  std::string appended;
  ASSERT_TRUE(hokuva::append_to_file(m_path.string(), "\n# added\n", appended));
  EXPECT_EQ(read(victim), "keep");
  EXPECT_EQ(read(m_path), s_script + "\n\n# added\n");
}

// Renaming a new file onto the link would replace the link and leave the script unchanged. Mode
// 0640 differs from the 0644 a new file gets under the common umask 022, so a lost mode would
// show.
TEST_F(ScriptEditFiles, AScriptKeepsItsModeAndIsWrittenThroughItsLink) {
  ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
  const fs::path link = m_dir / "linked.show.toml";
  fs::create_symlink(m_path.filename(), link);
  std::string appended;
  ASSERT_TRUE(hokuva::append_to_file(link.string(), "\n# added\n", appended));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(m_path), s_script + "\n\n# added\n");
  struct stat st{};
  ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A rename needs write access to the folder only, so it could replace a read-only script; the
// file's own mode has to be checked. Opening a FIFO can block until its other end is opened, so
// its kind must be known before that.
TEST_F(ScriptEditFiles, AReadOnlyScriptOrAFifoIsRefusedWithTheReason) {
  ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
  std::string appended, why;
  EXPECT_FALSE(hokuva::append_to_file(m_path.string(), "x", appended, &why));
  EXPECT_EQ(why, "is read-only");
  EXPECT_EQ(read(m_path), s_script);
  EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all, fs::perms(0444));

  const fs::path fifo = m_dir / "fifo.show.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(hokuva::append_to_file(fifo.string(), "x", appended, &why));
  EXPECT_EQ(why, "is a FIFO, not a regular file");
}

}  // namespace
