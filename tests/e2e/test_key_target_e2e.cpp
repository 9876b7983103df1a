// Key presses reach the viewer's own window only, even when another window
// of the display holds the focus (as the user's terminal would).
#include <gtest/gtest.h>

#include <thread>

#include "viewer_process.h"
#include "x_screen.h"

// Last: Xlib's macros (None, Bool) would break GoogleTest's headers.
#include <X11/Xlib.h>

using namespace std::chrono_literals;

namespace {

// A window of another client that takes the focus and records key presses.
class decoy_window {
 public:
  decoy_window() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    e2e::watch_errors();
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 700, 500, 200, 100, 0, 0, 0);
    XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XEvent e;
    do XWindowEvent(m_display, m_window, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    take_focus();
  }
  ~decoy_window() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool ok() const { return m_display && m_window; }
  void take_focus() {
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
  }
  bool has_focus() {
    Window focus;
    int revert;
    XGetInputFocus(m_display, &focus, &revert);
    return focus == m_window;
  }
  int key_presses() {
    XSync(m_display, False);
    int n = 0;
    XEvent e;
    while (XCheckWindowEvent(m_display, m_window, KeyPressMask, &e)) ++n;
    return n;
  }

 private:
  Display* m_display;
  Window m_window = 0;
};

TEST(KeyInput, ReachesTheViewerWhileAnotherWindowHasTheFocusAndNothingReachesThatWindow) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok());
  e2e::viewer_process viewer;
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  decoy_window decoy;
  ASSERT_TRUE(decoy.ok());
  ASSERT_TRUE(decoy.has_focus());

  ASSERT_TRUE(e2e::send_keys(*w, "shift+q"));  // 'Q' does nothing
  EXPECT_FALSE(viewer.wait_exit(300ms).has_value());
  decoy.take_focus();
  ASSERT_TRUE(e2e::send_keys(*w, "q"));
  EXPECT_EQ(viewer.wait_exit(5s), 1) << viewer.err();
  EXPECT_EQ(decoy.key_presses(), 0);
}

}  // namespace
