// The keys' clock bookkeeping across the wrap of the 64-bit clock, and the
// F key without a remembered geometry.
#include <gtest/gtest.h>

#include <vector>

#include "hokuva/viewer/clock.h"
#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

// Ten seconds before the microsecond clock wraps, in milliseconds.
constexpr std::uint64_t before_wrap = 18446744073709551615ull / 1000 + 1 - 10000;

TEST_F(Viewer, PausedKeysKeepTheShowTimeAcrossTheClockWrap) {
  open();
  struct row {
    const char* what;
    int special;       // the key while paused: an arrow, or 0 for Space
    double showtime;   // at the next step
  };
  const row rows[] = {
      {"Space resumes", 0, 3.0},
      {"Right steps forward", GLFW_KEY_RIGHT, 4.0},
      {"Left steps back", GLFW_KEY_LEFT, 2.0},
  };
  for (const row& r : rows) {
    s_tick = before_wrap;
    view->keyboard(13, 0, 0);
    advance(3000);
    view->idle();
    ASSERT_NEAR(showtime(), 3.0, 1e-3) << r.what;
    view->keyboard(' ', 0, 0);
    // The pause lasts 20 s: the clock wraps during it.
    advance(20000);
    ASSERT_LT(hokuva::clock_now(), view->m_clock.paused_at()) << r.what;
    if (r.special) {
      view->specialkey(r.special, 0, 0);
      EXPECT_EQ(view->m_clock.paused_at(), hokuva::clock_now()) << r.what << ": the pause is anchored now";
      view->keyboard(' ', 0, 0);
    } else {
      view->keyboard(' ', 0, 0);
    }
    view->idle();
    EXPECT_FLOAT_EQ(static_cast<float>(showtime()), static_cast<float>(r.showtime)) << r.what;
    EXPECT_FALSE(view->m_player.m_frame.points().empty()) << r.what << ": the show plays on";
  }
}

TEST_F(Viewer, FWithoutARememberedGeometryOnlyLeavesFullScreen) {
  open();
  int ax, ay, aw, ah;
  glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &ax, &ay, &aw, &ah);
  ASSERT_TRUE(wait_framebuffer(aw, ah));
  view->m_window.winwidth = 0;  // as after a start without a work area

  auto geometry = [&] {
    int x, y, w, h;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &w, &h);
    return std::vector<int>{x, y, w, h};
  };
  view->keyboard('f', 0, 0);
  EXPECT_FALSE(view->m_window.fullscreen);
  EXPECT_TRUE(mgr.m_redisplay);
  for (int i = 0; i < 20; ++i) glfwWaitEventsTimeout(0.01);
  EXPECT_EQ(geometry(), std::vector<int>({0, 0, aw, ah})) << "the window stays where it is";

  // Entering full-screen again remembers the present geometry.
  view->keyboard('f', 0, 0);
  EXPECT_TRUE(view->m_window.fullscreen);
  EXPECT_EQ(std::vector<int>({view->m_window.winx, view->m_window.winy, view->m_window.winwidth, view->m_window.winheight}),
            std::vector<int>({0, 0, aw, ah}));
  EXPECT_TRUE(wait_framebuffer(aw, ah));
  EXPECT_EQ(geometry(), std::vector<int>({0, 0, aw, ah}));
}

}  // namespace
