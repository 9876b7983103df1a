// The viewer's two looks: chosen on the command line, switched with L while
// the show plays, long exposure handed from one to the other, and the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "viewer_fixture.h"
#include "windowtitle.h"

using viewer_test::Viewer;

namespace {

// The brightest channel over the top tenth of the picture: sky only.
int top_of_sky(const std::vector<unsigned char>& rgba, int width, int height) {
  // Four bytes a pixel. The rows run from the bottom of the picture up, so its top is at the end
  // of the buffer: at 640 by 480 the scan covers the last 48 rows, from byte 1105920 of 1228800. A
  // picture lower than ten rows gives an empty scan and 0.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  int top = 0;
  for (std::size_t i = rgba.size() - row * (height / 10); i < rgba.size(); i += 4)
    top = std::max({top, static_cast<int>(rgba[i]), static_cast<int>(rgba[i + 1]), static_cast<int>(rgba[i + 2])});
  return top;
}

// Counts the pixels whose brightest colour channel reaches 128, leaving alpha out, so that a
// strongly coloured star counts as much as a white one.
std::size_t bright_pixels(const std::vector<unsigned char>& rgba) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) >= 128) ++n;
  return n;
}

TEST_F(Viewer, StartsInTheClassicLookWithoutTheOption) {
  open();
  EXPECT_STREQ(view->m_player.look().name(), "classic");
  // made_look gives null for a look not made so far, while look() gives the one now showing.
  EXPECT_EQ(view->m_player.made_look("night"), nullptr) << "the night look is made only when shown";
}

TEST_F(Viewer, StartsInTheNightLookWithTheOptionAndStillReadsTheShowFile) {
  std::vector<hokuva::firework_t> two;
  hokuva::makesusuki(two);
  hokuva::makesusuki(two);
  const std::string path = (std::filesystem::path(folder()) / "two.txt").string();
  ASSERT_TRUE(hokuva::save(path.c_str(), two));
  open({"--look", "night", path});
  EXPECT_STREQ(view->m_player.look().name(), "night");
  EXPECT_EQ(view->m_player.m_fireworks.size(), 2u);
  step_at(1.0);
  // Up to 3 of 255 is let through as black. At 1 s the shells are still low, so the top tenth
  // holds nothing but sky.
  EXPECT_LE(top_of_sky(frame(), view->m_window.width, view->m_window.height), 3) << "a black sky over the rising shells";
  step_at(3.0);
  EXPECT_GT(bright_pixels(frame()), 100u) << "the burst";
}

TEST_F(Viewer, LSwitchesTheLookAndBackToTheSamePicture) {
  open();
  step_at(1.0);
  const auto classic = frame();
  EXPECT_EQ(top_of_sky(classic, view->m_window.width, view->m_window.height), 46) << "the grey clear colour";
  // Both cases of the letter must work, as Shift is also the long exposure key. Each round ends
  // back in the classic look, and the show time stands still meanwhile, so the picture can be
  // compared byte for byte.
  for (const unsigned char key : {'l', 'L'}) {
    view->keyboard(key, 0, 0);
    ASSERT_STREQ(view->m_player.look().name(), "night") << key;
    EXPECT_LE(top_of_sky(frame(), view->m_window.width, view->m_window.height), 3) << key;
    view->keyboard(key, 0, 0);
    ASSERT_STREQ(view->m_player.look().name(), "classic") << key;
    EXPECT_EQ(frame(), classic) << key;
  }
}

// Shift held through a switch: the look taking over exposes from then on.
TEST_F(Viewer, LongExposurePassesToTheLookTakingOver) {
  open();
  step_at(3.0);
  view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
  // The name is kept from before the switch, to ask OpenGL afterwards whether that framebuffer was
  // really deleted.
  const GLuint classic_fbo = classic().exposure_framebuffer();
  ASSERT_TRUE(glIsFramebuffer(classic_fbo));
  view->keyboard('l', 0, 0);
  EXPECT_TRUE(view->m_exposure);
  EXPECT_TRUE(view->m_player.made_look("night")->exposing());
  EXPECT_FALSE(view->m_player.made_look("classic")->exposing());
  EXPECT_FALSE(glIsFramebuffer(classic_fbo)) << "the classic accumulation is gone";
  // Draws once in the night look while it exposes, so the switch back starts from an accumulation
  // in use.
  frame();
  view->keyboard('l', 0, 0);
  EXPECT_TRUE(view->m_player.made_look("classic")->exposing());
  EXPECT_FALSE(view->m_player.made_look("night")->exposing());
  EXPECT_TRUE(glIsFramebuffer(classic().exposure_framebuffer()));
  view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
  EXPECT_FALSE(view->m_player.made_look("classic")->exposing());
  EXPECT_FALSE(view->m_exposure);
  // OpenGL holds an error until it is asked for, so this one check covers the calls made on both
  // switches.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With Shift held the night picture only gains light: trails stay. (The
// tone map scales a pixel by its brightest channel, so that one is compared.)
TEST_F(Viewer, ShiftHeldInTheNightLookKeepsTrails) {
  open({"--look", "night"});
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  // The two pictures are compared pixel by pixel, so the window must have its final size before
  // the first is taken.
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  step_at(3.0);
  view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
  ASSERT_TRUE(view->m_player.made_look("night")->exposing());
  step_at(3.0);
  const auto first = frame();
  step_at(3.4);
  const auto later = frame();
  ASSERT_EQ(later.size(), first.size());
  std::size_t darker = 0;
  // One step of rounding is allowed: from 200, a pixel at 199 passes and one at 198 counts as
  // darker. The sum is made in int, so 255 + 1 does not wrap to 0.
  for (std::size_t i = 0; i < first.size(); i += 4)
    darker += std::max({later[i], later[i + 1], later[i + 2]}) + 1 < std::max({first[i], first[i + 1], first[i + 2]});
  EXPECT_EQ(darker, 0u);
  // Not getting darker would also hold for a picture that stood still; the added bright pixels
  // show that the stars' movement was gathered.
  EXPECT_GT(bright_pixels(later), bright_pixels(first) + 100);
  view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
  const auto released = frame();
  // Two frames of the same moment are equal only if the second adds no light to the first.
  EXPECT_EQ(frame(), released) << "frames no longer add up";
  EXPECT_LT(bright_pixels(released), bright_pixels(later));
}

TEST_F(Viewer, NightFramesGetTheMotionOfEveryPoint) {
  open({"--look", "night"});
  // One moment with the shell rising and two after the burst, as the number of points changes
  // between them and the motion must keep up with it.
  for (const double t : {1.0, 3.0, 7.0}) {
    step_at(t);
    EXPECT_EQ(view->m_player.m_frame.motion().size(), view->m_player.m_frame.points().size()) << t;
  }
}

TEST(WindowTitle, NamesTheLookAndTheShow) {
  struct row {
    const char* look;
    const char* show;
    const char* title;
  };
  // No path stands for the built-in show, a full path is cut to its file name, and a bare name
  // stays as it is.
  for (const row& r : {row{"classic", nullptr, "hokuva - built-in show - classic look"},
                       row{"night", "/tmp/shows/finale.txt", "hokuva - finale.txt - night look"},
                       row{"night", "two.txt", "hokuva - two.txt - night look"}}) {
    // The null row has to be caught here, since a std::string must not be built from a null
    // pointer.
    const auto show = r.show ? std::optional<std::string>(r.show) : std::nullopt;
    EXPECT_EQ(hokuva::window_title(r.look, show), r.title);
  }
}

}  // namespace
