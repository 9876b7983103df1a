/*
 * Looks at and drives an X display from outside the program under test. x_screen keeps one Xlib
 * connection for finding windows, polling their geometry, copying the root window's pixels and
 * sending the close request. Keys and pointer actions are instead built as xdotool command lines
 * and run through shell, each on a connection of its own. The waiting calls poll until a deadline,
 * and the caller must check ok() before using the others.
 */
#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

#include "viewer_process.h"

namespace e2e {

std::size_t rgb_image::count_bright(int threshold) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] >= threshold || rgb[i + 1] >= threshold || rgb[i + 2] >= threshold) ++n;
  return n;
}

// A busy X server now and then resets a new connection: try again.
x_screen::x_screen() {
  // About a second of pauses in all; after that m_display stays null, which ok() reports.
  for (int attempt = 0; attempt < 10 && !m_display; ++attempt) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

x_screen::~x_screen() {
  if (m_display) XCloseDisplay(m_display);
}

namespace {

std::optional<pid_t> window_pid(Display* d, Window w) {
  // True looks the atom up without creating it; None means that no client has named this property
  // yet.
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  if (pid_atom == None) return std::nullopt;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace

// Searches the direct children of the root, where a top-level window stays when no window manager
// reparents it. The list is fetched anew on each round, and one round runs even with a zero
// timeout.
std::optional<unsigned long> x_screen::find_window(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        // A window without a pid yields an empty optional, which equals no pid, so it is passed
        // over.
        XWindowAttributes a;
        if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable &&
            window_pid(m_display, children[i]) == pid)
          found = children[i];
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

geometry x_screen::window_geometry(unsigned long window) {
  XWindowAttributes a{};
  XGetWindowAttributes(m_display, window, &a);
  int x = 0, y = 0;
  Window child;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to root coordinates instead.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

geometry x_screen::wait_geometry(unsigned long window, const geometry& wanted, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  geometry g = window_geometry(window);
  while (!(g == wanted) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g = window_geometry(window);
  }
  // Returning the last geometry rather than a failure lets the caller's comparison print what the
  // window really had.
  return g;
}

rgb_image x_screen::screenshot() {
  const Window root = DefaultRootWindow(m_display);
  XWindowAttributes a{};
  XGetWindowAttributes(m_display, root, &a);
  rgb_image image;
  XImage* x = XGetImage(m_display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  // The image stays empty with width 0, so a test passed to wait_screenshot has to check the size
  // before using at().
  if (!x) return image;
  image.width = a.width;
  image.height = a.height;
  image.rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
  for (int row = 0; row < a.height; ++row)
    for (int col = 0; col < a.width; ++col) {
      const unsigned long p = XGetPixel(x, col, row);
      std::uint8_t* out = &image.rgb[(static_cast<size_t>(row) * a.width + col) * 3];
      // The shifts fit a visual with 8-bit channels, red on top: 0x2E2E2E becomes 46, 46, 46.
      out[0] = static_cast<std::uint8_t>((p & x->red_mask) >> 16);
      out[1] = static_cast<std::uint8_t>((p & x->green_mask) >> 8);
      out[2] = static_cast<std::uint8_t>(p & x->blue_mask);
    }
  XDestroyImage(x);
  return image;
}

void x_screen::pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

// This only asks: the program receives WM_DELETE_WINDOW in its event queue and ends by its own
// path, unlike a killed client.
void x_screen::request_close(unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_display, window, False, NoEventMask, &e);
  // The event would otherwise wait in Xlib's output buffer until a later call sent it.
  XFlush(m_display);
}

namespace {

// xdotool opens a connection of its own each time; a refused one says so.
void xdotool(unsigned long window, const std::string& action) {
  // The window is focused first because the keys go to whichever window has the focus. Errors are
  // merged into the output so that shell returns them.
  const std::string command = "xdotool windowfocus --sync " + std::to_string(window) + " " + action + " 2>&1";
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Only a refused connection is tried again; nothing was typed then, so no key is pressed
    // twice.
    if (shell(command).find("open display") == std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

void send_keys(unsigned long window, const std::string& keys) { xdotool(window, "key --delay 30 " + keys); }
// The key stays down after xdotool ends, until key_up names the same key.
void key_down(unsigned long window, const std::string& key) { xdotool(window, "keydown " + key); }
void key_up(unsigned long window, const std::string& key) { xdotool(window, "keyup " + key); }

void mouse_move(unsigned long window, int x, int y) {
  xdotool(window, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
}

// In steps, as a hand drags, so that every step reaches the program as a motion.
void mouse_drag(unsigned long window, int button, int x0, int y0, int x1, int y1) {
  const std::string w = std::to_string(window);
  std::string action = "mousemove --window " + w + " " + std::to_string(x0) + " " + std::to_string(y0) +
                       " sleep 0.05 mousedown " + std::to_string(button);
  const int steps = 10;
  // From 100 to 200, step 3 lands on 130. Multiplying before dividing keeps the fractions, and
  // step 10 lands exactly on the end point.
  for (int i = 1; i <= steps; ++i)
    action += " sleep 0.02 mousemove --window " + w + " " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
              std::to_string(y0 + (y1 - y0) * i / steps);
  action += " sleep 0.05 mouseup " + std::to_string(button);
  xdotool(window, action);
}

// The short pause separates the motion from the first press; times = 2 gives two clicks 60 ms
// apart.
void mouse_click(unsigned long window, int button, int x, int y, int times) {
  xdotool(window, "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                      std::to_string(y) + " sleep 0.05 click --repeat " + std::to_string(times) + " --delay 60 " +
                      std::to_string(button));
}

}  // namespace e2e
