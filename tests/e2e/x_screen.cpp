#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include "viewer_process.h"

namespace e2e {

namespace {

// The display is shared with other test programs whose windows come and go:
// a window listed a moment ago may be gone by the next request. Xlib's
// default handler ends the process on such an error; this one records it,
// and the request that failed is treated as refused.
std::atomic<int> s_last_error{Success};

int record_error(Display*, XErrorEvent* e) {
  s_last_error = e->error_code;
  return 0;
}

}  // namespace

void watch_errors() { XSetErrorHandler(record_error); }

std::size_t rgb_image::count_bright(int threshold) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] >= threshold || rgb[i + 1] >= threshold || rgb[i + 2] >= threshold) ++n;
  return n;
}

// A busy X server now and then resets a new connection: try again.
x_screen::x_screen() {
  watch_errors();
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

std::optional<unsigned long> x_screen::find_window(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        // A window that vanished since the listing is refused: skip it.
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
  return g;
}

rgb_image x_screen::screenshot() {
  const Window root = DefaultRootWindow(m_display);
  XWindowAttributes a{};
  XGetWindowAttributes(m_display, root, &a);
  rgb_image image;
  XImage* x = XGetImage(m_display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!x) return image;
  image.width = a.width;
  image.height = a.height;
  image.rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
  for (int row = 0; row < a.height; ++row)
    for (int col = 0; col < a.width; ++col) {
      const unsigned long p = XGetPixel(x, col, row);
      std::uint8_t* out = &image.rgb[(static_cast<size_t>(row) * a.width + col) * 3];
      out[0] = static_cast<std::uint8_t>((p & x->red_mask) >> 16);
      out[1] = static_cast<std::uint8_t>((p & x->green_mask) >> 8);
      out[2] = static_cast<std::uint8_t>(p & x->blue_mask);
    }
  XDestroyImage(x);
  return image;
}

void x_screen::pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

bool x_screen::request_close(unsigned long window) {
  // Sent only to a window that exists.
  XWindowAttributes a{};
  if (!XGetWindowAttributes(m_display, window, &a)) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  s_last_error = Success;
  XSendEvent(m_display, window, False, NoEventMask, &e);
  XSync(m_display, False);
  return s_last_error == Success;
}

namespace {

// Opens a connection of its own for one action, as a separate client would.
struct connection {
  Display* d = nullptr;
  connection() {
    watch_errors();
    for (int attempt = 0; attempt < 10 && !d; ++attempt) {
      d = XOpenDisplay(nullptr);
      if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~connection() {
    if (d) XCloseDisplay(d);
  }
};

// "shift+q" is Shift_L then q: the key codes of one chord, in press order.
std::vector<KeyCode> chord_codes(Display* d, const std::string& chord) {
  std::vector<KeyCode> codes;
  std::size_t from = 0;
  while (from <= chord.size()) {
    const std::size_t plus = chord.find('+', from);
    std::string name = chord.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
    if (name == "shift") name = "Shift_L";
    if (name == "ctrl") name = "Control_L";
    if (name == "alt") name = "Alt_L";
    if (name == "super") name = "Super_L";
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) {
      std::fprintf(stderr, "e2e: no key \"%s\"\n", name.c_str());
      return {};
    }
    codes.push_back(code);
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return codes;
}

// XTEST key input goes to the window with the focus, pointer input to the
// topmost window under the pointer. With the server grabbed no other client
// can move the focus or restack windows between our check and the events, so
// they reach this window or none. A focus the server refuses (the window not
// viewable yet) is tried again.
bool with_window_in_front(Display* d, Window window, const std::function<void()>& send) {
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "e2e: the X server has no XTEST\n");
    return false;
  }
  for (int attempt = 0; attempt < 50; ++attempt) {
    XGrabServer(d);
    s_last_error = Success;
    XRaiseWindow(d, window);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const bool ours = s_last_error == Success && focus == window;
    if (ours) {
      send();
      XSync(d, False);
    }
    XUngrabServer(d);
    XSync(d, False);
    if (ours) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "e2e: window 0x%lx never took the focus\n", window);
  return false;
}

bool send_to_window(Display* d, Window window, const std::vector<std::pair<KeyCode, bool>>& events) {
  return with_window_in_front(d, window, [&] {
    for (const auto& [code, press] : events) XTestFakeKeyEvent(d, code, press ? True : False, CurrentTime);
  });
}

// One pointer step: the pointer to (x, y) of the window, then a button
// pressed or released (button 0: none).
bool pointer_step(Display* d, Window window, int x, int y, int button, bool press) {
  return with_window_in_front(d, window, [&] {
    int rx = 0, ry = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    if (button > 0) XTestFakeButtonEvent(d, static_cast<unsigned>(button), press ? True : False, CurrentTime);
  });
}

bool send_chords(unsigned long window, const std::string& keys, bool press, bool release) {
  connection c;
  if (!c.d) return false;
  std::istringstream words(keys);
  std::string chord;
  bool first = true;
  while (words >> chord) {
    const std::vector<KeyCode> codes = chord_codes(c.d, chord);
    if (codes.empty()) return false;
    std::vector<std::pair<KeyCode, bool>> events;
    if (press)
      for (KeyCode k : codes) events.emplace_back(k, true);
    if (release)
      for (auto k = codes.rbegin(); k != codes.rend(); ++k) events.emplace_back(*k, false);
    // As typed: a short pause between keys.
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    first = false;
    if (!send_to_window(c.d, window, events)) return false;
  }
  return true;
}

}  // namespace

bool send_keys(unsigned long window, const std::string& keys) { return send_chords(window, keys, true, true); }
bool key_down(unsigned long window, const std::string& key) { return send_chords(window, key, true, false); }
bool key_up(unsigned long window, const std::string& key) { return send_chords(window, key, false, true); }

void mouse_move(unsigned long window, int x, int y) {
  connection c;
  if (c.d) pointer_step(c.d, window, x, y, 0, false);
}

// In steps, as a hand drags, so that every step reaches the program as a
// motion. Once the button is down the window holds the pointer until it is
// released, whatever is stacked over it.
void mouse_drag(unsigned long window, int button, int x0, int y0, int x1, int y1) {
  connection c;
  if (!c.d) return;
  pointer_step(c.d, window, x0, y0, 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pointer_step(c.d, window, x0, y0, button, true);
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pointer_step(c.d, window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 0, false);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pointer_step(c.d, window, x1, y1, button, false);
}

void mouse_click(unsigned long window, int button, int x, int y, int times) {
  connection c;
  if (!c.d) return;
  pointer_step(c.d, window, x, y, 0, false);
  for (int i = 0; i < times; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 50 : 60));
    pointer_step(c.d, window, x, y, button, true);
    pointer_step(c.d, window, x, y, button, false);
  }
}

}  // namespace e2e
