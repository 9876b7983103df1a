// Opening a show as every program plays it: a built-in show, a show file or
// a script, with what the script brings beside its shots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hokuva/script/open_show.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "script_fixture.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running at the same time out of each other's folder. Creating
// a folder that exists does nothing, so repeated calls give the same path, and the clean-up can
// call this again to find it.
fs::path folder() {
  const fs::path dir = fs::temp_directory_path() / ("hokuva-open-show-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(OpenShow, AShowFileOrABuiltInShowIsHeldWholeAndRaisedToPlay) {
  std::vector<hokuva::firework_t> single;
  hokuva::makesingle(single);
  const std::string path = (folder() / "single.show").string();
  ASSERT_TRUE(hokuva::save(path.c_str(), single));
  // The same shells come in by two ways, read back from the saved file and made from the built-in
  // name, and both must pass the same checks against the unraised original.
  for (const std::string& name : {path, std::string("single")}) {
    hokuva::opened_show_t show;
    std::string reason;
    ASSERT_TRUE(hokuva::open_show(name, show, reason)) << reason;
    EXPECT_FALSE(show.is_script) << name;
    EXPECT_EQ(show.recipes, nullptr) << name;
    ASSERT_TRUE(show.shells) << name;
    ASSERT_EQ(show.shells->size(), single.size()) << name;
    // Opening lifts the shells by 1000 in z, while the vector that was saved stays as it was and
    // serves as the reference.
    EXPECT_EQ(show.shells->front().position.z, single.front().position.z + 1000.0f) << name;
    EXPECT_FALSE(show.empty()) << name;
    EXPECT_FALSE(show.camera_eye()) << name;
    std::vector<hokuva::primitive_t> points;
    show.play->evaluate(3.0f, points);
    EXPECT_FALSE(points.empty()) << name << ": plays";
  }
  fs::remove_all(folder());
}

TEST(OpenShow, AScriptPlaysThroughItsRecipesWithItsCameraAndTimecode) {
  const std::string path = (folder() / "camera.show.toml").string();
  // The stream is a temporary, closed at the end of this statement, so the whole script is on disk
  // before it is opened.
  std::ofstream(path) << "[show]\ntitle = \"t\"\ntimecode = { fps = 25 }\n"
                      << "[site]\ncamera = { eye = [0, -300, 2], target = [0, 0, 100] }\n"
                      << "audience = [[-500, -400], [500, -400]]\n[[site.position]]\nname = \"P\"\nat = [0, 0]\n"
                      << "[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"P\"\n";
  hokuva::opened_show_t show;
  std::string reason;
  ::testing::internal::CaptureStderr();
  const bool opened = hokuva::open_show(path, show, reason);
  // The capture is ended before the first assertion. A failed one leaves the test at once, and a
  // capture still open would break the next test that starts one.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << reason << said;
  EXPECT_TRUE(show.is_script);
  EXPECT_FALSE(show.shells) << "no shells made before they play";
  ASSERT_NE(show.recipes, nullptr);
  EXPECT_EQ(show.recipes->recipes().size(), 1u);
  EXPECT_EQ(show.shots, 1u);
  // The recipes now belong to the player, so code that needs them after opening asks show.recipes
  // and not the script.
  EXPECT_TRUE(show.script.shells.empty()) << "handed to the player";
  EXPECT_EQ(show.script.firing.fps, 25.0);
  ASSERT_TRUE(show.camera_eye());
  EXPECT_EQ(show.camera_eye()->y, -300.0f);
  EXPECT_EQ(show.camera_target()->z, 100.0f);
  // The script gives an audience as well, so this is empty because of the camera and not for want
  // of an audience.
  EXPECT_FALSE(show.audience_eye()) << "a camera given wins over the audience's";
  fs::remove_all(folder());
}

TEST(OpenShow, ShellsReadElsewherePlayRaised) {
  std::vector<hokuva::firework_t> single;
  hokuva::makesingle(single);
  hokuva::opened_show_t show;
  hokuva::open_shells(single, show);
  ASSERT_TRUE(show.shells);
  EXPECT_EQ(show.shells->front().position.z, single.front().position.z + 1000.0f);
  // The text comes back although this show holds a shell, so it does not tell whether a show is
  // empty. That is what empty() is for.
  EXPECT_EQ(hokuva::nothing_to_show_reason(show), "holds no shells: there is nothing to show");
}

}  // namespace
