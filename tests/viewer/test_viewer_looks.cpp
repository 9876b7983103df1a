// The viewer's two looks: chosen on the command line, switched with L while
// the show plays, long exposure handed from one to the other, and the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hokuva/loadsave.h"
#include "hokuva/sample.h"
#include "viewer_fixture.h"
#include "windowtitle.h"

using viewer_test::Viewer;

namespace {

using hokuva::look_kind_t;

// The brightest channel over the top tenth of the picture: sky only.
int top_of_sky(const std::vector<unsigned char>& rgba) {
  const std::size_t row = static_cast<std::size_t>(hokuva::width) * 4;
  int top = 0;
  for (std::size_t i = rgba.size() - row * (hokuva::height / 10); i < rgba.size(); i += 4)
    top = std::max({top, static_cast<int>(rgba[i]), static_cast<int>(rgba[i + 1]), static_cast<int>(rgba[i + 2])});
  return top;
}

std::size_t bright_pixels(const std::vector<unsigned char>& rgba) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) >= 128) ++n;
  return n;
}

TEST_F(Viewer, StartsInTheClassicLookWithoutTheOption) {
  open();
  EXPECT_EQ(view->m_look->kind(), look_kind_t::classic);
  EXPECT_EQ(view->m_night, nullptr) << "the night look is made only when shown";
}

TEST_F(Viewer, StartsInTheNightLookWithTheOptionAndStillReadsTheShowFile) {
  std::vector<hokuva::firework_t> two;
  hokuva::makesusuki(two);
  hokuva::makesusuki(two);
  const std::string path = (std::filesystem::path(folder()) / "two.txt").string();
  ASSERT_TRUE(hokuva::save(path.c_str(), two));
  open({"--look", "night", path});
  EXPECT_EQ(view->m_look->kind(), look_kind_t::night);
  EXPECT_EQ(view->m_fireworks.size(), 2u);
  step_at(1.0);
  EXPECT_LE(top_of_sky(frame()), 3) << "a black sky over the rising shells";
  step_at(3.0);
  EXPECT_GT(bright_pixels(frame()), 100u) << "the burst";
}

TEST_F(Viewer, LSwitchesTheLookAndBackToTheSamePicture) {
  open();
  step_at(1.0);
  const auto classic = frame();
  EXPECT_EQ(top_of_sky(classic), 46) << "the grey clear colour";
  for (const unsigned char key : {'l', 'L'}) {
    view->keyboard(key, 0, 0);
    ASSERT_EQ(view->m_look->kind(), look_kind_t::night) << key;
    EXPECT_LE(top_of_sky(frame()), 3) << key;
    view->keyboard(key, 0, 0);
    ASSERT_EQ(view->m_look->kind(), look_kind_t::classic) << key;
    EXPECT_EQ(frame(), classic) << key;
  }
}

// Shift held through a switch: the look taking over exposes from then on.
TEST_F(Viewer, LongExposurePassesToTheLookTakingOver) {
  open();
  step_at(3.0);
  view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
  const GLuint classic_fbo = view->m_fbo;
  ASSERT_TRUE(glIsFramebuffer(classic_fbo));
  view->keyboard('l', 0, 0);
  EXPECT_TRUE(view->m_exposure);
  EXPECT_TRUE(view->m_night->exposing());
  EXPECT_FALSE(view->m_classic->exposing());
  EXPECT_FALSE(glIsFramebuffer(classic_fbo)) << "the classic accumulation is gone";
  frame();
  view->keyboard('l', 0, 0);
  EXPECT_TRUE(view->m_classic->exposing());
  EXPECT_FALSE(view->m_night->exposing());
  EXPECT_TRUE(glIsFramebuffer(view->m_fbo));
  view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
  EXPECT_FALSE(view->m_classic->exposing());
  EXPECT_FALSE(view->m_exposure);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Viewer, NightFramesGetTheMotionOfEveryPoint) {
  open({"--look", "night"});
  for (const double t : {1.0, 3.0, 7.0}) {
    step_at(t);
    EXPECT_EQ(view->m_motion.size(), view->m_primitives.size()) << t;
  }
}

TEST(WindowTitle, NamesTheLookAndTheShow) {
  struct row {
    look_kind_t look;
    const char* show;
    const char* title;
  };
  for (const row& r : {row{look_kind_t::classic, nullptr, "hokuva - built-in show - classic look"},
                       row{look_kind_t::night, "/tmp/shows/finale.txt", "hokuva - finale.txt - night look"},
                       row{look_kind_t::night, "two.txt", "hokuva - two.txt - night look"}}) {
    const auto show = r.show ? std::optional<std::string>(r.show) : std::nullopt;
    EXPECT_EQ(hokuva::window_title(r.look, show), r.title);
  }
}

}  // namespace
