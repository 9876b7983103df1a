/*
 * Checks where a named data file is looked for and which place wins. The parameterised cases feed
 * plain strings to the candidate list and compare its whole order without touching the disk. The
 * search tests then build a temporary tree, point the XDG variables at it and add files one by
 * one, so the same order is seen through real lookups. The last test ties the program folder to
 * the running binary. The fixture's tree, environment and working folder must be in place before a
 * lookup.
 */
#include "libutils/datafile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct order_case {
  // Also becomes the suffix of the test's name, so each label must be unique and hold just
  // letters, digits and underscores.
  const char* label;
  const char* name;
  // Filled in order: program folder, data home, home folder, colon-separated data folders,
  // installed folder. An empty string stands for a place that is not set.
  libutils::data_places_t places;
  std::vector<std::string> expected;
};

// GoogleTest prints a parameter through this operator, so a failure shows the label instead of the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const order_case& c) { return out << c.label; }

class DataFileOrder : public testing::TestWithParam<order_case> {};

TEST_P(DataFileOrder, ListsTheCandidatesFirstToLast) {
  const order_case& c = GetParam();
  EXPECT_EQ(libutils::data_file_candidates(c.name, "hokuva", c.places), c.expected);
}

// An empty or relative data home falls back to .local/share under the home folder, and is dropped
// when there is no home either. Empty and relative list entries are skipped, so "::rel:/x:" leaves
// just /x. Duplicates stay: the second case lists /usr/local/share/hokuva twice, once from the
// default list and once as the installed folder. The share folder is the program folder's sibling,
// so "/bin/" gives /share/hokuva, and "/" counts as its own parent.
INSTANTIATE_TEST_SUITE_P(
    Places, DataFileOrder,
    testing::Values(
        order_case{"everything_set",
                   "reverb.wav",
                   {"/opt/h/bin", "/home/u/data", "/home/u", "/a:/b/", "/usr/share/hokuva"},
                   {"/opt/h/bin/reverb.wav", "/opt/h/share/hokuva/reverb.wav",
                    "/home/u/data/hokuva/reverb.wav", "/a/hokuva/reverb.wav", "/b/hokuva/reverb.wav", "/usr/share/hokuva/reverb.wav"}},
        order_case{"unset_variables_take_the_defaults",
                   "reverb.wav",
                   {"/opt/h/bin", "", "/home/u", "", "/usr/local/share/hokuva"},
                   {"/opt/h/bin/reverb.wav", "/opt/h/share/hokuva/reverb.wav",
                    "/home/u/.local/share/hokuva/reverb.wav", "/usr/local/share/hokuva/reverb.wav",
                    "/usr/share/hokuva/reverb.wav",
                    "/usr/local/share/hokuva/reverb.wav"}},
        order_case{"relative_and_empty_entries_are_ignored",
                   "reverb.wav",
                   {"", "data", "/home/u", "::rel:/x:", ""},
                   {"/home/u/.local/share/hokuva/reverb.wav", "/x/hokuva/reverb.wav"}},
        order_case{"no_home_and_no_program_folder",
                   "reverb.wav",
                   {"", "", "", "/x", ""},
                   {"/x/hokuva/reverb.wav"}},
        order_case{"program_in_the_root_folder",
                   "reverb.wav",
                   {"/", "/d", "", "/", ""},
                   {"/reverb.wav", "/share/hokuva/reverb.wav", "/d/hokuva/reverb.wav",
                    "/hokuva/reverb.wav"}},
        order_case{"program_folder_with_a_trailing_slash_one_below_the_root",
                   "reverb.wav",
                   {"/bin/", "", "", "/x", ""},
                   {"/bin/reverb.wav", "/share/hokuva/reverb.wav", "/x/hokuva/reverb.wav"}},
        order_case{"absolute_name_is_its_own_only_candidate",
                   "/tmp/mine.wav",
                   {"/opt/h/bin", "/d", "/home/u", "/x", "/usr/share/hokuva"},
                   {"/tmp/mine.wav"}}),
    [](const testing::TestParamInfo<order_case>& info) { return std::string(info.param.label); });

// The real environment and file system: the first existing file wins, and
// a folder of the name does not count.
class DataFileSearch : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hokuva-datafile-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so m_root can be taken from it only after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_saved_cwd = fs::current_path();
    fs::create_directories(m_root / "work");
    fs::current_path(m_root / "work");
    setenv("XDG_DATA_HOME", (m_root / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (m_root / "first").string().append(":").append((m_root / "second").string()).c_str(), 1);
  }
  void TearDown() override {
    // Leave the tree before it is deleted, or the process would be left in a working folder that
    // no longer exists.
    fs::current_path(m_saved_cwd);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  void put(const fs::path& relative) {
    fs::create_directories((m_root / relative).parent_path());
    std::ofstream(m_root / relative) << "x";
  }
  std::string found() { return libutils::find_data_file("sound.wav", "hokuva", (m_root / "prefix").string()); }

  fs::path m_root, m_saved_cwd;
};

// With no file anywhere, one function falls back to the bare name and the other returns an empty
// string; once a file exists, the second gives its full path.
TEST_F(DataFileSearch, GivesTheNameItselfWhenNothingExists) {
  EXPECT_EQ(found(), "sound.wav");
  EXPECT_EQ(libutils::find_existing_data_file("sound.wav", "hokuva", (m_root / "prefix").string()), "")
      << "or nothing, for a caller with its own message";
  put("first/hokuva/sound.wav");
  EXPECT_EQ(libutils::find_existing_data_file("sound.wav", "hokuva", (m_root / "prefix").string()),
            (m_root / "first/hokuva/sound.wav").string());
}

// Files are added from the last place to the first and none is removed, so each new one must win
// over those already there: prefix, second, first, home.
TEST_F(DataFileSearch, TakesTheFirstExistingPlaceInOrder) {
  put("prefix/sound.wav");
  EXPECT_EQ(found(), (m_root / "prefix/sound.wav").string());
  put("second/hokuva/sound.wav");
  EXPECT_EQ(found(), (m_root / "second/hokuva/sound.wav").string());
  put("first/hokuva/sound.wav");
  EXPECT_EQ(found(), (m_root / "first/hokuva/sound.wav").string());
  put("home/hokuva/sound.wav");
  EXPECT_EQ(found(), (m_root / "home/hokuva/sound.wav").string());
  // The working folder is no data folder: a file there is not taken.
  put("work/sound.wav");
  EXPECT_EQ(found(), (m_root / "home/hokuva/sound.wav").string());
}

TEST_F(DataFileSearch, SkipsAFolderOfTheName) {
  fs::create_directories(m_root / "work/sound.wav");
  put("second/hokuva/sound.wav");
  EXPECT_EQ(found(), (m_root / "second/hokuva/sound.wav").string());
}

TEST(DataFilePlaces, ProgramFolderIsTheFolderOfTheRunningTest) {
  const libutils::data_places_t places = libutils::current_data_places("/p");
  // On Linux /proc/self/exe links to the running binary; canonical resolves it to the real path.
  EXPECT_EQ(places.program_dir, fs::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(places.installed_dir, "/p");
}

}  // namespace
