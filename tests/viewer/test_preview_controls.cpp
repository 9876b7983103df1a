// The viewer window's preview controls with a driven clock: the wrap of the
// clock, playback speed, seeking and its sounds, and the camera keys.
#include <gtest/gtest.h>

#include <cmath>

#include "hokuva/viewer/clock.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "libgr/projection.h"
#include "viewer_fixture.h"
#include "hokuva/render/view_projection.h"

using viewer_test::Viewer;

namespace {

// The last tick before the microsecond clock wraps at 2^64, plus one.
constexpr std::uint64_t wrap_ms = 18446744073709551615ull / 1000 + 1;

// Joins the viewer fixture with a test parameter: how many milliseconds before the clock's wrap
// the show is started.
class WrapViewer : public Viewer, public ::testing::WithParamInterface<std::uint64_t> {};

// The wrap in the burning stars (10 s before it) and between the launch and the burst (1 s).
TEST_P(WrapViewer, PlaysTheBuiltInShowThroughTheClockWrapSeenAndHeardOnce) {
  const std::uint64_t before = GetParam();
  open();
  s_tick = wrap_ms - before;
  // Enter restarts the show at the current tick, so from here on the show time is just the
  // milliseconds added to s_tick. The start and the play count are read after it, which keeps
  // sounds from before the restart out of the count.
  view->keyboard(13, 0, 0);
  const hokuva::clock_value_t start = view->m_clock.start();
  const unsigned plays = sound.plays;
  bool burst_seen = false;
  // The steps end at 12224 ms, short of the show's end, so a changed start in here could only come
  // from the wrap. Started 1000 ms before it, the clock wraps between the steps at 992 and 1008;
  // started 10000 ms before, it wraps right on the step at 10000.
  for (int ms = 16; ms < 12240; ms += 16) {
    s_tick = wrap_ms - before + static_cast<std::uint64_t>(ms);
    view->idle();
    ASSERT_FLOAT_EQ(view->m_showtime, ms * 1000.0f) << "at " << ms;
    ASSERT_FALSE(view->m_player.m_frame.points().empty()) << "at " << ms << " ms";
    // A rising shell may be a single point, so more than one point is taken as the burst. The flag
    // is sticky because the stars thin out again later.
    burst_seen = burst_seen || view->m_player.m_frame.points().size() > 1;
  }
  EXPECT_EQ(view->m_clock.start(), start) << "no restart on the way";
  EXPECT_TRUE(burst_seen);
  EXPECT_EQ(sound.plays - plays, 2u) << "the launch and the burst, once each";
  s_tick = wrap_ms - before + 12300;
  view->idle();
  EXPECT_NE(view->m_clock.start(), start) << "the show restarts at its end";
}

// The parameter is in milliseconds and the name in seconds: 10000 gives 10SecondsBefore. gtest
// wants such names unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(BeforeTheWrap, WrapViewer, ::testing::Values(10000u, 1000u),
                         [](const auto& info) { return std::to_string(info.param / 1000) + "SecondsBefore"; });

TEST_F(Viewer, ShowTimeFarFromZeroOfTheClockMovesByWholeMilliseconds) {
  open();
  s_tick = wrap_ms - 3;  // the clock near 2^64, far beyond a float's whole microseconds
  view->keyboard(13, 0, 0);
  // The wrap falls at the third step. Near 2^64 neighbouring floats lie 2^40 apart, about 12.7
  // days in microseconds, so these exact values come out only if the start is subtracted in
  // integers before the result becomes a float.
  for (int ms = 1; ms <= 6; ++ms) {
    advance(1);
    view->idle();
    EXPECT_EQ(view->m_showtime, ms * 1000.0f) << ms;
  }
}

TEST_F(Viewer, BracketsHalveAndDoubleTheSpeedWithinAnEighthAndFour) {
  open();
  step_at(1.0);
  struct row {
    unsigned char key;
    float speed;
  };
  // Starting from speed 1, the repeated 4 and the repeated 0.125 are key presses at a limit, which
  // must change nothing. All the speeds are powers of two, so they compare exactly. The steps add
  // 0.4 * 14.25 = 5.7 s to the first second, which stays clear of the show's end and its restart.
  const row rows[] = {{']', 2}, {']', 4}, {']', 4}, {'[', 2}, {'[', 1}, {'[', 0.5f},
                      {'[', 0.25f}, {'[', 0.125f}, {'[', 0.125f}, {']', 0.25f}};
  for (const row& r : rows) {
    // Read at the same tick as the check after the key: a speed applied to all the time since the
    // start, not just from now on, would make the show time jump here.
    const double before = view->current_show_time();
    view->keyboard(r.key, 0, 0);
    EXPECT_EQ(view->m_clock.speed(), r.speed) << r.key;
    EXPECT_NEAR(view->current_show_time(), before, 1e-5) << "the show time goes on from where it was";
    advance(400);
    view->idle();
    EXPECT_NEAR(showtime(), before + 0.4 * r.speed, 1e-5) << r.key << " to " << r.speed;
  }
}

TEST_F(Viewer, ArrowsStepOneSecondOfShowTimeAtAnySpeed) {
  open({"--speed", "0.25"});
  step_at(0.0);
  advance(2000);
  view->idle();
  // Two clock seconds at a quarter of the speed are half a show second. The arrow then adds a
  // whole show second, not a quarter, and the new time can be read without another idle call,
  // paused or not.
  EXPECT_NEAR(showtime(), 0.5, 1e-6);
  view->specialkey(GLFW_KEY_RIGHT, 0, 0);
  EXPECT_NEAR(showtime(), 1.5, 1e-6);
  view->keyboard(' ', 0, 0);
  view->specialkey(GLFW_KEY_LEFT, 0, 0);
  EXPECT_NEAR(showtime(), 0.5, 1e-6);
}

// Shell A launches at 0 and bursts at 2, shell B launches at 5.
std::string two_shells() {
  // The second shell is a copy of the first moved to 5 s. Its burst time counts from its own
  // launch, so it bursts at 7.
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, libgr::white);
  hokuva::makesimple(show, 25.0f, libgr::white);
  show[1].launchtime = 5.0f;
  const std::string path = Viewer::folder() + "/two.show";
  // EXPECT and not ASSERT, because ASSERT returns without a value and so fits only functions
  // returning void.
  EXPECT_TRUE(hokuva::save(path.c_str(), show));
  return path;
}

TEST_F(Viewer, SeekingPlaysNoSoundOfTheStretchSkippedAndEveryOneAfterIt) {
  open({two_shells()});
  step_at(0.5);
  ASSERT_EQ(sound.plays, 1u) << "A's launch";
  struct row {
    const char* what;
    float to;
    double then;           // a step at this show time afterwards
    unsigned at_seek, after;
  };
  // Each row goes on from where the last one ended, so their order matters. The third seeks from
  // 5.5 back to 4, and the step to 5.2 crosses B's launch at 5 a second time, which must sound
  // again. The last jumps from 5.2 to 7.5 over the burst at 7, which must stay silent afterwards
  // too.
  const row rows[] = {
      {"forward past A's burst", 3.0f, 4.0, 0, 0},
      {"and on to B's launch", 4.5f, 5.5, 0, 1},
      {"back before B's launch replays it", 4.0f, 5.2, 0, 1},
      {"forward past B's burst", 7.5f, 8.0, 0, 0},
  };
  for (const row& r : rows) {
    unsigned before = sound.plays;
    view->seek(r.to);
    EXPECT_FLOAT_EQ(static_cast<float>(showtime()), r.to) << r.what;
    EXPECT_EQ(sound.plays - before, r.at_seek) << r.what;
    before = sound.plays;
    step_at(r.then);
    EXPECT_EQ(sound.plays - before, r.after) << r.what;
  }
}

TEST_F(Viewer, StartingLaterPlaysNoSoundOfTheTimeBefore) {
  // A's launch at 0 and burst at 2 both lie before the start. The step to 3.1 would bring them out
  // if the first frame caught up on sounds.
  open({"--start", "3", two_shells()});
  EXPECT_NEAR(view->current_show_time(), 3.0, 1e-6);
  step_at(3.1);
  EXPECT_EQ(sound.plays, 0u);
  step_at(5.1);
  EXPECT_EQ(sound.plays, 1u) << "B's launch";
}

TEST_F(Viewer, APausedSeekShowsItsFrameAtOnceAndStaysPaused) {
  open();
  step_at(1.0);
  view->keyboard(' ', 0, 0);
  // Cleared so that the flag seen below can only come from the seek. A paused viewer has no
  // running frames that would show the new time by themselves.
  mgr.m_redisplay = false;
  view->seek(6.0f);
  EXPECT_TRUE(mgr.m_redisplay);
  EXPECT_FLOAT_EQ(static_cast<float>(showtime()), 6.0f);
  EXPECT_GT(view->m_player.m_frame.points().size(), 100u) << "the stars at 6 s";
  advance(3000);
  EXPECT_NEAR(view->current_show_time(), 6.0, 1e-6);
  // The 3 s that passed while paused must not count: 250 ms after resuming, the show is at 6.25
  // and not 9.25.
  view->keyboard(' ', 0, 0);
  advance(250);
  view->idle();
  EXPECT_NEAR(showtime(), 6.25, 1e-6);
}

TEST_F(Viewer, HomeAndEnterBringBackTheFixedCameraAndVFramesTheShow) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  // The projection depends on the framebuffer's size, so the matrices are kept only once the
  // window has settled; a later resize would change them without any key.
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  const libgr::matrix3w_t model = view->m_window.modelmtx, proj = view->m_window.projmtx;
  EXPECT_EQ(proj, libgr::getPerspectiveMatrix(*hokuva::diagonal_projection(aw, ah)));

  view->keyboard('v', 0, 0);
  EXPECT_NE(view->m_window.modelmtx, model);
  EXPECT_NE(view->m_window.projmtx, proj) << "farther away, the planes move out";
  view->specialkey(GLFW_KEY_HOME, 0, 0);
  EXPECT_EQ(view->m_window.modelmtx, model);
  EXPECT_EQ(view->m_window.projmtx, proj);

  // Moves the camera again, since Home has just put it back and Enter would otherwise have nothing
  // to undo.
  view->mousewheel(0, 1, 0, 0);
  EXPECT_NE(view->m_window.modelmtx, model);
  view->keyboard(13, 0, 0);
  EXPECT_EQ(view->m_window.modelmtx, model) << "Enter, as before";
  EXPECT_EQ(view->m_window.projmtx, proj);
}

TEST_F(Viewer, HomeAndEnterBringBackTheAudienceCameraItStartedWith) {
  open({"--camera", "audience"});
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  const libgr::matrix3w_t model = view->m_window.modelmtx, proj = view->m_window.projmtx;
  EXPECT_TRUE(view->m_camera_framed);
  struct row {
    const char* what;
    bool home;  // Home, else Enter
  };
  // Each round drags and zooms away from the start camera and must end exactly on it, which is
  // also where the next round begins.
  for (const row& r : {row{"Home", true}, row{"Enter", false}}) {
    view->mouse(0, 0, 100, 100);
    view->motion(160, 130);
    view->mouse(0, 1, 160, 130);
    view->mousewheel(0, 1, 0, 0);
    // Without a real move the comparisons below would pass even if the key did nothing.
    ASSERT_NE(view->m_window.modelmtx, model) << r.what << ": moved";
    if (r.home)
      view->specialkey(GLFW_KEY_HOME, 0, 0);
    else
      view->keyboard(13, 0, 0);
    EXPECT_EQ(view->m_window.modelmtx, model) << r.what;
    EXPECT_EQ(view->m_window.projmtx, proj) << r.what;
    EXPECT_TRUE(view->m_camera_framed) << r.what << ": and follows resizes again";
  }
}

TEST_F(Viewer, TheShowsOwnRestartKeepsAMovedCamera) {
  open();
  view->mouse(0, 0, 100, 100);
  view->motion(140, 120);
  view->mouse(0, 1, 140, 120);
  const libgr::matrix3w_t moved = view->m_window.modelmtx;
  step_at(12.5);  // past the end: the show restarts itself
  // The restart is anchored at the present tick. Unlike Enter, which also restarts the show, it
  // must leave the camera alone.
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now());
  EXPECT_EQ(view->m_window.modelmtx, moved);
}

TEST_F(Viewer, MuteStartsNoPlayback) {
  open({"--mute"});
  // The launch comes within the first second, so these steps would have counted a play without the
  // option.
  for (double t : {0.5, 2.5, 4.0}) step_at(t);
  EXPECT_EQ(sound.plays, 0u);
}

TEST_F(Viewer, AHiddenOverlayChangesNoPixelAndAShownOneDrawsOverTheShow) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  step_at(3.0);
  // Paused, so that the three frames show the same moment and can be compared byte by byte.
  view->keyboard(' ', 0, 0);
  const auto plain = frame();
  view->keyboard('h', 0, 0);
  const auto shown = frame();
  EXPECT_NE(shown, plain);
  view->keyboard('h', 0, 0);
  EXPECT_EQ(frame(), plain);
}

}  // namespace

namespace {

TEST_F(Viewer, StartsWithTheAudienceCameraFittedToTheFramebuffer) {
  open({"--camera", "audience"});
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  // The cast keeps the aspect ratio a fraction: 1920 / 1080 in integers would be 1.
  const auto camera = hokuva::camera_t::audience(view->m_player.m_bounds, static_cast<double>(aw) / ah);
  EXPECT_EQ(view->m_window.modelmtx, camera.model_matrix());
  EXPECT_EQ(view->m_window.projmtx, libgr::getPerspectiveMatrix(*camera.projection(aw, ah)));
}

TEST_F(Viewer, WindowOptionKeepsTheFirstGeometry) {
  open({"--window"});
  ASSERT_TRUE(wait_framebuffer(640, 480));
  EXPECT_FALSE(view->m_window.fullscreen);
  view->keyboard('f', 0, 0);
  EXPECT_TRUE(view->m_window.fullscreen) << "F covers the work area from there";
}

}  // namespace
