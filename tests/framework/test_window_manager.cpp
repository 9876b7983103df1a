// The window manager with real GLFW windows under the test display.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gems/glfwymgr4.h"
#include "manager_fixture.h"

namespace {

// Records every interface call as a short text.
class recorder : public gems::glutyAPI4 {
 public:
  // Calls in the order they arrive. Tests clear it after addWindow, which has already added "init"
  // and a "reshape".
  std::vector<std::string> calls;
  std::function<void(int)> on_idle;  // gets the number of the idle call
  int idles = 0;

  // Tests keep the recorder as a local object, so closing its window must leave the object itself
  // alone.
  ~recorder() override { alive = false; }
  bool alive = true;

  void init() override { calls.push_back("init"); }
  void reshape(int w, int h) override {
    calls.push_back("reshape " + std::to_string(w) + "x" + std::to_string(h));
  }
  void display() override { calls.push_back("display"); }
  std::function<void(int)> on_timer;  // gets the number of the timer call
  int timers = 0;
  void timer() override {
    ++timers;
    calls.push_back("timer");
    if (on_timer) on_timer(timers);
  }
  void idle() override {
    ++idles;
    calls.push_back("idle");
    if (on_idle) on_idle(idles);
  }
  void keyboard(unsigned char k, int, int) override { calls.push_back("key " + std::to_string(k)); }
  void keyboardup(unsigned char k, int, int) override { calls.push_back("keyup " + std::to_string(k)); }
  void specialkey(int k, int, int) override { calls.push_back("special " + std::to_string(k)); }
  void specialkeyup(int k, int, int) override { calls.push_back("specialup " + std::to_string(k)); }
  void mouse(int b, int s, int, int) override {
    calls.push_back("mouse " + std::to_string(b) + " " + std::to_string(s));
  }
  void mousewheel(int w, int d, int, int) override {
    calls.push_back("wheel " + std::to_string(w) + " " + std::to_string(d));
  }
};

using WindowManager = manager_fixture;

// Both calls arrive before addWindow returns, with no loop running. Afterwards the window and its
// object can be looked up in either direction, and the new context is current.
TEST_F(WindowManager, AddWindowRegistersAndCallsInitThenReshape) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(mgr.m_apimap.at(w), &r);
  EXPECT_EQ(mgr.m_windowmap.at(&r), w);
  EXPECT_EQ(glfwGetCurrentContext(), w);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "reshape 640x480"}));
  int width = 0, height = 0;
  glfwGetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

TEST_F(WindowManager, NullObjectGetsNoWindow) {
  EXPECT_EQ(mgr.addWindow(nullptr, "x"), nullptr);
  EXPECT_TRUE(mgr.m_apimap.empty());
}

// Pass 1 posts two redraws and gets one display, pass 2 is woken without a redraw and gets none,
// and pass 3 asks to close. The closed window leaves both maps, and an empty map ends the loop.
TEST_F(WindowManager, PostedRedrawsGiveOneDisplayAndClosingEndsTheLoop) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  r.calls.clear();
  r.on_idle = [&](int n) {
    if (n == 1) {
      // Any number of posts before one wait give one redraw.
      mgr.PostRedisplay();
      mgr.PostRedisplay();
    } else if (n == 2) {
      // Keep the loop moving without a redraw.
      glfwPostEmptyEvent();
    } else if (n == 3) {
      // The flag alone does not wake a waiting loop; the empty event does.
      glfwSetWindowShouldClose(w, GLFW_TRUE);
      glfwPostEmptyEvent();
    }
  };
  mgr.MainLoop();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"idle", "display", "idle", "idle"}));
  EXPECT_TRUE(mgr.m_apimap.empty());
  EXPECT_TRUE(mgr.m_windowmap.empty());
  EXPECT_TRUE(r.alive);
}

TEST_F(WindowManager, ResizeReshapesAndRedrawsOnceInTheNextPass) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  r.calls.clear();
  // 0 means the resize has not been seen yet. Idle numbers start at 1, so it cannot match a pass
  // by accident.
  int close_at = 0;
  // A busy X server takes its time with the resize: wait for it by the
  // clock, not by a count of passes, which a loaded machine runs through.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Posting an empty event in each pass keeps the wait from blocking, so the clock is looked at
  // again and again. If the reshape is first seen at idle 5, the window closes at idle 7, which
  // leaves time for a surplus display to show up.
  r.on_idle = [&](int n) {
    if (n == 1) glfwSetWindowSize(w, 320, 200);
    // Two more passes once the size event has arrived, then close.
    if (!close_at && std::find(r.calls.begin(), r.calls.end(), "reshape 320x200") != r.calls.end())
      close_at = n + 2;
    if (n == close_at || std::chrono::steady_clock::now() > give_up) glfwSetWindowShouldClose(w, GLFW_TRUE);
    glfwPostEmptyEvent();
  };
  mgr.MainLoop();
  // The size event may arrive in the first or a later wait; exactly one
  // display follows it, in the next pass.
  std::vector<std::string> calls = r.calls;
  auto at = std::find(calls.begin(), calls.end(), "reshape 320x200");
  // If the time ran out without the resize, the test stops here instead of reading past the end of
  // the list.
  ASSERT_NE(at, calls.end());
  // The reshape and the two entries after it must exist before at + 1 and at + 2 are read.
  ASSERT_GE(calls.end() - at, 3);
  EXPECT_EQ(*(at + 1), "idle");
  EXPECT_EQ(*(at + 2), "display");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "display"), 1);
}

// An exit requested early is remembered: the loop returns before its first idle. Unlike closing,
// it leaves the window registered.
TEST_F(WindowManager, ExitBeforeTheLoopRunsNoPass) {
  recorder r;
  ASSERT_NE(mgr.addWindow(&r, "hokuva"), nullptr);
  r.calls.clear();
  mgr.Exit();
  mgr.MainLoop();
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(mgr.m_apimap.size(), 1u);
}

TEST_F(WindowManager, ExitFromIdleFinishesThePassThenReturns) {
  recorder r;
  ASSERT_NE(mgr.addWindow(&r, "hokuva"), nullptr);
  r.calls.clear();
  // The redraw is posted after the exit request and still has to be shown, so Exit takes effect at
  // the end of a pass and not in its middle.
  r.on_idle = [&](int) {
    mgr.Exit();
    mgr.PostRedisplay();
  };
  mgr.MainLoop();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"idle", "display"}));
}

TEST_F(WindowManager, IdleOffSkipsIdle) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  r.calls.clear();
  mgr.IdleOff();
  // With idle off the hook cannot close the window from inside the loop, so the flag is set
  // beforehand. The pass that sees it must not draw either.
  glfwSetWindowShouldClose(w, GLFW_TRUE);
  mgr.MainLoop();
  EXPECT_TRUE(r.calls.empty());
}

// A timer wakes the loop with idling off (a paused viewer), once a request;
// a timer that asks again is called again.
TEST_F(WindowManager, ATimerIsCalledWithIdlingOffOnceForEachRequest) {
  recorder r;
  ASSERT_NE(mgr.addWindow(&r, "hokuva"), nullptr);
  r.calls.clear();
  mgr.IdleOff();
  r.on_timer = [&](int n) {
    if (n < 3)
      mgr.Timer(&r, 0.001);
    else
      mgr.Exit();
  };
  mgr.Timer(&r, 0.0);
  mgr.MainLoop();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"timer", "timer", "timer"}));
}

TEST_F(WindowManager, ATimerOfAClosedWindowIsDropped) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  r.calls.clear();
  mgr.IdleOff();
  mgr.Timer(&r, 3600.0);
  glfwSetWindowShouldClose(w, GLFW_TRUE);
  mgr.MainLoop();
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(mgr.m_timers.empty());
}

// The bridges are called directly, as GLFW would call them, so no real input has to reach the test
// display.
TEST_F(WindowManager, KeyActionsReachTheInterface) {
  recorder r;
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  r.calls.clear();
  using M = gems::glfwyMGR4;
  M::key_bridge(w, GLFW_KEY_A, 0, GLFW_PRESS, 0);
  M::key_bridge(w, GLFW_KEY_A, 0, GLFW_REPEAT, 0);  // dropped: repeat is off
  M::key_bridge(w, GLFW_KEY_A, 0, GLFW_RELEASE, 0);
  mgr.KeyRepeat(true);
  // A repeat arrives as an ordinary "key" call, and the modifiers of that moment count: Shift
  // gives 65 and not 97.
  M::key_bridge(w, GLFW_KEY_A, 0, GLFW_REPEAT, GLFW_MOD_SHIFT);
  M::key_bridge(w, GLFW_KEY_RIGHT, 0, GLFW_PRESS, 0);
  M::key_bridge(w, GLFW_KEY_RIGHT, 0, GLFW_REPEAT, 0);
  M::key_bridge(w, GLFW_KEY_RIGHT, 0, GLFW_RELEASE, 0);
  M::button_bridge(w, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
  M::button_bridge(w, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE, 0);
  M::button_bridge(w, 4, GLFW_PRESS, 0);
  // Adds nothing to the list: releasing a wheel button is not delivered.
  M::button_bridge(w, 4, GLFW_RELEASE, 0);
  // A purely sideways scroll still reaches the interface, with direction 0, so a mousewheel method
  // has to accept 0.
  M::scroll_bridge(w, 3.0, 0.0);
  M::scroll_bridge(w, 0.0, -1.0);
  EXPECT_EQ(r.calls, (std::vector<std::string>{
                         "key 97", "keyup 97", "key 65", "special 262", "special 262",
                         "specialup 262", "mouse 2 0", "mouse 1 1", "wheel 0 -1", "wheel 0 0",
                         "wheel 0 -1"}));
}

}  // namespace
