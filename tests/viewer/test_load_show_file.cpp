// Reading the show named on the viewer's command line: a built-in show's
// name builds that show, as the tools take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/loadsave.h"
#include "open_show_or_say.h"
#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

// Each listed show is built twice, once directly and once by its name through open_show_or_say.
// The results are compared by shell count, first launch time and number of fires in the last
// shell. A file in the working folder with a show's name would be read instead of the show.
TEST(LoadShowFile, EveryBuiltInShowIsTakenByName) {
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(hokuva::built_in_shows().empty());
  for (const hokuva::built_in_show_t& b : hokuva::built_in_shows()) {
    std::vector<hokuva::firework_t> expected;
    b.build(expected);
    hokuva::opened_show_t opened;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(hokuva::open_show_or_say(b.name, opened)) << b.name;
    ASSERT_TRUE(opened.shells) << b.name;
    const std::vector<hokuva::firework_t>& show = *opened.shells;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << b.name;
    ASSERT_EQ(show.size(), expected.size()) << b.name;
    // front() and back() need a shell. The sizes are already known to be equal, so this covers
    // both vectors.
    ASSERT_FALSE(show.empty()) << b.name;
    EXPECT_EQ(show.front().launchtime, expected.front().launchtime) << b.name;
    EXPECT_EQ(show.back().fires.size(), expected.back().fires.size()) << b.name;
  }
}

// The argument starts with a built-in name but goes on after it, so a match on the beginning alone
// would wrongly accept it.
TEST(LoadShowFile, AMissingFileThatIsNoBuiltInNameIsStillRefused) {
  hokuva::opened_show_t show;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::open_show_or_say("miniexhibition.show-missing", show));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "hokuva: miniexhibition.show-missing: cannot be read: No such file or directory (nor is it a built-in show: " +
                hokuva::built_in_show_names() + ")\n");
}

TEST_F(Viewer, PlaysABuiltInShowNamedOnTheCommandLine) {
  std::vector<hokuva::firework_t> expected;
  hokuva::find_built_in_show("miniexhibition")->build(expected);
  open({"miniexhibition"});
  ASSERT_EQ(view->m_player.m_fireworks.size(), expected.size());
  // The player's z is 1000 more than the built shell's, so a comparison with the built show has to
  // add it.
  EXPECT_EQ(view->m_player.m_fireworks.front().position.z, expected.front().position.z + 1000.0f) << "raised to play";
  EXPECT_FALSE(view->m_loading.active());
}

// A file in the working folder named like a built-in show is that file: the
// name means the built-in show only when no such file exists.
TEST_F(Viewer, AFileNamedLikeABuiltInShowWinsOverIt) {
  // The viewer's own folder, which holds its sound.
  const std::filesystem::path dir = folder();
  std::vector<hokuva::firework_t> one;
  hokuva::find_built_in_show("miniexhibition")->build(one);
  ASSERT_TRUE(hokuva::save((dir / "simple").c_str(), one));
  std::vector<hokuva::firework_t> simple;
  hokuva::find_built_in_show("simple")->build(simple);
  // The shell count is all that tells the file from the built-in show below, so the two counts
  // must differ.
  ASSERT_NE(simple.size(), one.size());

  // The working folder belongs to the whole process. Results are kept in locals and checked only
  // after the folder is restored and the file removed, so a failed check cannot leave either
  // behind for later tests.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  hokuva::opened_show_t loaded;
  const bool read = hokuva::open_show_or_say("simple", loaded);
  open({"--window", "--mute", "simple"});
  const std::size_t played = view->m_player.m_fireworks.size();
  std::filesystem::current_path(was);
  std::filesystem::remove(dir / "simple");
  EXPECT_TRUE(read);
  ASSERT_TRUE(loaded.shells);
  EXPECT_EQ(loaded.shells->size(), one.size());
  EXPECT_EQ(played, one.size()) << "the file, not the built-in show";
  // With the file gone, the same name now leads to the built-in show.
  EXPECT_EQ(hokuva::built_in_show_unless_file("simple"), hokuva::find_built_in_show("simple")) << "no file here";
}

// The README's first show plays, its pre-roll told in one note.
TEST(LoadShowFile, TheReadmesFirstShowPlays) {
  std::ifstream in(std::string(HOKUVA_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t section = readme.find("## Your first show in five minutes");
  // The opening fence with its newline is 8 characters, so the text starts just after it. If the
  // heading is missing, this sum wraps round to 7, and the check below stops the test before it is
  // used.
  const std::size_t from = readme.find("```toml\n", section) + 8;
  ASSERT_NE(section, std::string::npos);
  const std::string path = viewer_test::Viewer::folder() + "/first.show.toml";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // opened as a show.
  std::ofstream(path) << readme.substr(from, readme.find("```", from) - from);
  hokuva::opened_show_t show;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(hokuva::open_show_or_say(path, show));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(show.empty());
  EXPECT_NE(err.find(": note: this peony launches 0.857 s before"), std::string::npos) << err;
  // One newline in all means that the note is the only line printed. The 0.857 s above follows
  // from the README's example and changes with it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
