// The viewer window in a real window and context: start-up, the frame
// pipeline, the projection, and the keys with a driven clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "hokuva/viewer/clock.h"
#include "hokuva/show/frame_bound.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

// Counts the powder layers of all fires in a show. This is the size that the room reserved for a
// frame's points has to stay below.
std::size_t layer_count(const std::vector<hokuva::firework_t>& show) {
  std::size_t n = 0;
  for (const auto& f : show)
    for (const auto& g : f.fires) n += g.powders.size();
  return n;
}

// p x M for a row vector p = (x, y, z, 1).
std::array<float, 3> transform(const libgr::matrix3w_t& m, float x, float y, float z) {
  // The translation sits in elements 12 to 14. The fourth coordinate is not computed, so this
  // suits only matrices without perspective.
  std::array<float, 3> r{};
  for (int c = 0; c < 3; ++c) r[c] = x * m.m[c] + y * m.m[4 + c] + z * m.m[8 + c] + m.m[12 + c];
  return r;
}

// Counts pixels whose brightest channel reaches 128, which leaves out the grey background of 46.
// Alpha is ignored.
std::size_t bright_pixels(const std::vector<unsigned char>& rgba) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) >= 128) ++n;
  return n;
}

TEST_F(Viewer, StartsCoveringTheWorkAreaAndClearsToGrey) {
  // Where the system puts a new window, remembered for the F key.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* probe = glfwCreateWindow(640, 480, "probe", nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  int first_x = -1, first_y = -1;
  glfwGetWindowPos(probe, &first_x, &first_y);
  glfwDestroyWindow(probe);

  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  int x = -1, y = -1, w = 0, h = 0;
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, aw, ah}));
  EXPECT_EQ(std::vector<int>({view->m_window.winx, view->m_window.winy, view->m_window.winwidth, view->m_window.winheight}),
            std::vector<int>({first_x, first_y, 640, 480}));
  EXPECT_FALSE(mgr.m_keyrepeat);

  const std::vector<unsigned char> pixels = frame();
  for (auto [px, py] : {std::pair{0, 0}, {aw - 1, 0}, {0, ah - 1}, {aw - 1, ah - 1}, {aw / 2, ah / 3}}) {
    const unsigned char* p = &pixels[(static_cast<size_t>(py) * aw + px) * 4];
    EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>({46, 46, 46})) << px << "," << py;
  }
}

TEST_F(Viewer, InitRaisesTheShowAndSetsTheCamera) {
  open();
  std::vector<hokuva::firework_t> built;
  hokuva::makesusuki(built);
  ASSERT_EQ(view->m_player.m_fireworks.size(), built.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(view->m_player.m_fireworks[i].position.x, built[i].position.x);
    EXPECT_EQ(view->m_player.m_fireworks[i].position.y, built[i].position.y);
    EXPECT_EQ(view->m_player.m_fireworks[i].position.z, built[i].position.z + 1000.0f);
  }
  // Room for the most points a frame draws, not for every layer.
  EXPECT_GE(view->m_player.m_frame.points().capacity(), hokuva::frame_bound(built));
  EXPECT_LT(view->m_player.m_frame.points().capacity(), layer_count(built));
  EXPECT_TRUE(view->m_player.m_frame.points().empty());
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now());
  EXPECT_EQ(view->m_clock.paused_at(), hokuva::clock_now());
  EXPECT_FALSE(view->m_clock.paused());
  EXPECT_FALSE(view->m_exposure);
  EXPECT_EQ(view->m_window.polyoffsetunit, 0);
  EXPECT_EQ(view->m_window.polyoffsetfactor, 0);

  // A show point (x, y, z) lands at view coordinates (x, z - 1010, -y - 100).
  EXPECT_EQ(std::vector<float>(view->m_window.modelmtx.m + 12, view->m_window.modelmtx.m + 16),
            std::vector<float>({0.0f, -1010.0f, -100.0f, 1.0f}));
  for (auto [x, y, z] : {std::array<float, 3>{0, 0, 1000}, {5, 20, 900}, {-30, -7, 1200}}) {
    const auto v = transform(view->m_window.modelmtx, x, y, z);
    EXPECT_NEAR(v[0], x, 1e-3);
    EXPECT_NEAR(v[1], z - 1010, 1e-3);
    EXPECT_NEAR(v[2], -y - 100, 1e-3);
  }
}

TEST_F(Viewer, DefaultShowSoundsOncePerLaunchAndBurstAndRestartsAtItsEnd) {
  open();
  struct row {
    double t;
    unsigned sounds;  // played by this step
    bool drawn;
  };
  const row timeline[] = {
      {0.5, 1, true},   // the launch
      {1.5, 0, true},   // rising
      {2.5, 1, true},   // the burst
      {6.0, 0, true},
      {11.5, 0, true},
  };
  for (const row& r : timeline) {
    const unsigned before = sound.plays;
    step_at(r.t);
    EXPECT_FLOAT_EQ(static_cast<float>(showtime()), static_cast<float>(r.t));
    EXPECT_EQ(sound.plays - before, r.sounds) << r.t;
    EXPECT_EQ(!view->m_player.m_frame.points().empty(), r.drawn) << r.t;
    EXPECT_TRUE(mgr.m_redisplay) << r.t;
    mgr.m_redisplay = false;
  }
  const hokuva::clock_value_t start = view->m_clock.start();
  step_at(12.5);  // the last spark is out
  EXPECT_TRUE(view->m_player.m_frame.points().empty());
  EXPECT_NE(view->m_clock.start(), start);
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now());
  for (const auto& f : view->m_player.m_fireworks) EXPECT_FALSE(f.launched || f.exploded);
  const unsigned before = sound.plays;
  step_at(0.1);
  EXPECT_EQ(sound.plays - before, 1u) << "the restarted show launches again";
}

TEST_F(Viewer, AWrappingClockKeepsTheShowPlaying) {
  open();
  s_tick = 18446744073709551615ull / 1000 + 1 - 500;  // half a second before the clock wraps
  view->keyboard(13, 0, 0);
  const hokuva::clock_value_t start = view->m_clock.start();
  step_at(0.3);
  ASSERT_FALSE(view->m_player.m_frame.points().empty());
  advance(1000);  // the clock has wrapped
  view->idle();
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 1.3f);
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
  EXPECT_EQ(view->m_clock.start(), start) << "no restart";
}

TEST_F(Viewer, ErrorLineLeavesTheStreamsNumberBaseAlone) {
  open();
  // Leaves an error pending in GL, which the next step finds and reports.
  glEnable(0xFFFF);  // GL_INVALID_ENUM
  ::testing::internal::CaptureStderr();
  step_at(0.5);
  // The code is printed in hexadecimal, 0x500. If the stream were left in that base, this 255
  // would come out as ff.
  std::cerr << 255 << std::endl;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "error: 500 invalid enumerant\n255\n");
}

// Writes a show file into the test's folder and returns its path.
std::string write_show(const char* name, const std::vector<hokuva::firework_t>& show) {
  const std::string path = (std::filesystem::path(Viewer::folder()) / name).string();
  // EXPECT and not ASSERT, because the function returns a value. The path is returned even when
  // saving fails.
  EXPECT_TRUE(hokuva::save(path.c_str(), show));
  return path;
}

TEST_F(Viewer, AShowFileWhoseFirstLaunchIsLatePlays) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, libgr::white);
  hokuva::makesimple(show, 25.0f, libgr::white);
  show[0].launchtime = 3.0f;
  show[1].launchtime = 30.0f;  // after a gap of more than 20 s
  open({write_show("late.show", show)});
  ASSERT_EQ(view->m_player.m_fireworks.size(), 2u);
  EXPECT_EQ(view->m_player.m_fireworks[0].position.z, show[0].position.z + 1000.0f);
  const hokuva::clock_value_t start = view->m_clock.start();
  struct row {
    double t;
    bool drawn;
  };
  // Empty frames before the first launch and in the gap do not restart.
  for (const row& r : {row{1.0, false}, {3.5, true}, {27.0, false}, {30.5, true}, {60.0, false}}) {
    step_at(r.t);
    EXPECT_EQ(!view->m_player.m_frame.points().empty(), r.drawn) << r.t;
    if (r.t < 60.0) {
      EXPECT_EQ(view->m_clock.start(), start) << r.t;
    }
  }
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now()) << "the end of the show restarts it";
}

TEST_F(Viewer, AnEmptyShowRestartsEveryStepSilently) {
  open({write_show("empty.show", {})});
  EXPECT_TRUE(view->m_player.m_fireworks.empty());
  for (double t : {0.5, 1.0, 2.0}) {
    advance(500);
    view->idle();
    EXPECT_TRUE(view->m_player.m_frame.points().empty());
    EXPECT_EQ(view->m_clock.start(), hokuva::clock_now()) << t;
  }
  EXPECT_EQ(sound.plays, 0u);
  EXPECT_EQ(frame(), [&] {
    std::vector<unsigned char> grey(static_cast<size_t>(view->m_window.width) * view->m_window.height * 4);
    for (std::size_t i = 0; i < grey.size(); i += 4) grey[i] = grey[i + 1] = grey[i + 2] = 46;
    return grey;
  }()) << "nothing is drawn";
}

TEST_F(Viewer, SpaceTwiceFiveSecondsApartKeepsTheShowTime) {
  open();
  step_at(3.0);
  view->keyboard(' ', 0, 0);
  EXPECT_TRUE(view->m_clock.paused());
  EXPECT_FALSE(mgr.m_idle);
  advance(5000);
  view->keyboard(' ', 0, 0);
  EXPECT_FALSE(view->m_clock.paused());
  EXPECT_TRUE(mgr.m_idle);
  view->idle();
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 3.0f);
}

TEST_F(Viewer, RightWhilePausedStepsTheFrozenPictureAndRedraws) {
  open();
  step_at(3.0);
  const std::size_t at3 = view->m_player.m_frame.points().size();
  view->keyboard(' ', 0, 0);
  advance(2000);
  mgr.m_redisplay = false;
  view->specialkey(GLFW_KEY_RIGHT, 0, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 4.0f) << "drawn at once while paused";
  EXPECT_TRUE(mgr.m_redisplay);
  EXPECT_TRUE(view->m_clock.paused());
  EXPECT_NE(view->m_player.m_frame.points().size(), 0u);
  EXPECT_GT(at3, 0u);
  advance(3000);
  view->keyboard(' ', 0, 0);
  view->idle();
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 4.0f) << "resumed from there";
}

TEST_F(Viewer, StepsWorkWhilePlayingInBothDirections) {
  open();
  step_at(5.0);
  view->specialkey(GLFW_KEY_RIGHT, 0, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 6.0f);
  // Twice to the left from 6 s, so that the result also lies before the 5 s where the test began.
  view->specialkey(GLFW_KEY_LEFT, 0, 0);
  view->specialkey(GLFW_KEY_LEFT, 0, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 4.0f);
}

TEST_F(Viewer, LeftAtHalfASecondRestartsTheShow) {
  open();
  step_at(0.5);
  ASSERT_FALSE(view->m_player.m_frame.points().empty());
  view->specialkey(GLFW_KEY_LEFT, 0, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), -0.5f);
  EXPECT_TRUE(view->m_player.m_frame.points().empty());
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now()) << "restarted at show time 0";
  for (const auto& f : view->m_player.m_fireworks) EXPECT_FALSE(f.launched || f.exploded);
  advance(100);
  const unsigned before = sound.plays;
  view->idle();
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 0.1f);
  EXPECT_EQ(sound.plays - before, 1u);
}

TEST_F(Viewer, EnterWhilePlayingPostsNoRedraw) {
  open();
  step_at(3.0);
  mgr.m_redisplay = false;
  view->keyboard(13, 0, 0);
  EXPECT_FALSE(mgr.m_redisplay);
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now());
}

TEST_F(Viewer, EnterDuringAPauseShowsTimeZeroAtOnceAndResumesFromIt) {
  open();
  step_at(3.0);
  view->keyboard(' ', 0, 0);
  advance(1000);
  mgr.m_redisplay = false;
  const unsigned before = sound.plays;
  view->keyboard(13, 0, 0);
  EXPECT_TRUE(mgr.m_redisplay) << "the frame of show time 0 at once";
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 0.0f);
  EXPECT_TRUE(view->m_player.m_frame.points().empty()) << "nothing is up at time 0";
  EXPECT_TRUE(view->m_clock.paused());
  advance(2000);
  view->keyboard(' ', 0, 0);
  advance(500);
  view->idle();
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 0.5f) << "resumed from time 0";
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
  EXPECT_EQ(sound.plays - before, 1u) << "the launch, once";
}

TEST_F(Viewer, PolygonOffsetKeysPrintTheirValues) {
  open();
  struct row {
    unsigned char key;
    const char* line;
  };
  const row rows[] = {
      {'+', "polyoffsetunit: 1\n"},   {'+', "polyoffsetunit: 2\n"},     {'-', "polyoffsetunit: 1\n"},
      {'*', "polyoffsetfactor: 1\n"}, {'/', "polyoffsetfactor: 0\n"},  {'/', "polyoffsetfactor: -1\n"},
  };
  for (const row& r : rows) {
    mgr.m_redisplay = false;
    ::testing::internal::CaptureStdout();
    view->keyboard(r.key, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.line);
    EXPECT_TRUE(mgr.m_redisplay);
  }
  // The offsets reach only glPolygonOffset: no pixel changes.
  step_at(3.0);
  const auto with_offsets = frame();
  view->m_window.polyoffsetunit = view->m_window.polyoffsetfactor = 0;
  EXPECT_EQ(frame(), with_offsets);
}

TEST_F(Viewer, OtherCharactersDoNothing) {
  open();
  step_at(3.0);
  for (int key : {int{'Q'}, int{'F'}, int{'x'}, int{'0'}, 9}) {
    mgr.m_redisplay = false;
    const hokuva::clock_value_t start = view->m_clock.start();
    ::testing::internal::CaptureStdout();
    view->keyboard(static_cast<unsigned char>(key), 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << int(key);
    EXPECT_EQ(view->m_clock.start(), start) << int(key);
    EXPECT_FALSE(view->m_clock.paused()) << int(key);
    EXPECT_TRUE(view->m_window.fullscreen) << int(key);
    EXPECT_FALSE(mgr.m_redisplay) << int(key);
  }
}

TEST_F(Viewer, FTwiceRestoresTheFirstGeometryThenCoversTheWorkArea) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  const int first_x = view->m_window.winx, first_y = view->m_window.winy;

  view->keyboard('f', 0, 0);
  EXPECT_FALSE(view->m_window.fullscreen);
  EXPECT_TRUE(mgr.m_redisplay);
  EXPECT_TRUE(wait_framebuffer(640, 480)) << "reshape follows the new size";
  int x, y, w, h;
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({first_x, first_y, 640, 480}));

  view->keyboard('f', 0, 0);
  EXPECT_TRUE(view->m_window.fullscreen);
  EXPECT_TRUE(wait_framebuffer(aw, ah));
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &w, &h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, aw, ah}));
  EXPECT_EQ(std::vector<int>({view->m_window.winwidth, view->m_window.winheight}), std::vector<int>({640, 480}));
}

TEST_F(Viewer, ReshapeFollowsTheFramebufferWithTheDiagonalProjection) {
  open();
  struct row {
    int w, h;
    double right, top;
  };
  const row rows[] = {{1920, 1080, 0.36102, 0.20307}, {800, 800, 0.29289, 0.29289}};
  for (const row& r : rows) {
    glfwSetWindowSize(window, r.w, r.h);
    ASSERT_TRUE(wait_framebuffer(r.w, r.h)) << r.w << "x" << r.h;
    view->reshape(0, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>({0, 0, r.w, r.h}));
    // OpenGL's own frustum matrix, whose memory image our row-vector matrix shares.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-r.right, r.right, -r.top, r.top, 1.0, 1000.0);
    GLfloat peer[16];
    glGetFloatv(GL_PROJECTION_MATRIX, peer);
    glLoadIdentity();
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(view->m_window.projmtx.m[i], peer[i], std::abs(peer[i]) * 1e-4 + 1e-6) << r.w << "x" << r.h << " [" << i << "]";
  }
}

TEST_F(Viewer, OverlappingSpritesGiveThePerChannelMaximum) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  // Show point (0, 0, 1010) is straight ahead of the camera, 100 units away.
  view->m_player.m_frame.set_points({
      {{0.0f, 0.0f, 1010.0f}, 1000.0f, {0.8f, 0.2f, 0.0f, 1.0f}},
      {{0.0f, 0.0f, 1010.0f}, 1000.0f, {0.4f, 0.6f, 0.0f, 1.0f}},
  });
  classic().update(view->m_player.m_frame.points().data(), nullptr, view->m_player.m_frame.points().size());
  const auto pixels = frame();
  const unsigned char* centre = &pixels[(static_cast<size_t>(ah / 2) * aw + aw / 2) * 4];
  // Red and green from one sprite each, blue from the grey background.
  EXPECT_EQ(std::vector<int>(centre, centre + 3), std::vector<int>({204, 153, 46}));
}

TEST_F(Viewer, ShiftAccumulatesTrailsUntilReleased) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  step_at(3.0);
  const auto at3 = frame();
  step_at(4.0);
  const auto at4 = frame();
  ASSERT_GT(bright_pixels(at3), 100u);

  step_at(3.0);
  view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
  ASSERT_TRUE(view->m_exposure);
  const GLuint fbo = classic().exposure_framebuffer(), tex = classic().exposure_texture();
  EXPECT_TRUE(glIsFramebuffer(fbo));
  GLint tw = 0, th = 0;
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  EXPECT_EQ(std::vector<int>({tw, th}), std::vector<int>({aw, ah}));
  view->specialkey(GLFW_KEY_RIGHT_SHIFT, 0, 0);
  EXPECT_EQ(classic().exposure_framebuffer(), fbo) << "the other Shift changes nothing";

  frame();
  step_at(4.0);
  const auto trail = frame();
  std::size_t dimmer = 0;
  for (std::size_t i = 0; i < trail.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (trail[i + c] < std::max(at3[i + c], at4[i + c])) ++dimmer;
  EXPECT_EQ(dimmer, 0u) << "each pixel keeps the brightest value of both moments";
  EXPECT_GT(bright_pixels(trail), bright_pixels(at4));

  view->specialkeyup(GLFW_KEY_ENTER, 0, 0);
  EXPECT_TRUE(view->m_exposure) << "other releases do nothing";
  view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
  EXPECT_FALSE(view->m_exposure);
  EXPECT_FALSE(glIsFramebuffer(fbo));
  EXPECT_FALSE(glIsTexture(tex));
  EXPECT_EQ(frame(), at4) << "the normal picture returns";
}

TEST_F(Viewer, QuitKeysEndTheProcessWithStatusOne) {
  // In this style the death test runs the test program anew for the child, instead of going on in
  // a fork of a process that already uses the window system.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 27 is Escape.
  for (unsigned char key : {static_cast<unsigned char>(27), static_cast<unsigned char>('q')}) {
    // The viewer is opened inside the statement, so it is the child process that opens it and
    // ends. The empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(
        {
          open();
          view->keyboard(key, 0, 0);
        },
        ::testing::ExitedWithCode(1), "")
        << int(key);
  }
}

}  // namespace
