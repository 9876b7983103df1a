#include "gems/glfwymgr4.h"

#include "gems/keymap.h"

#include <algorithm>
#include <map>
#include <utility>

namespace gems {

// Its constructor sets ms_singleton, which the bridges go through; constructing another manager
// would redirect them.
glfwyMGR4 glfwy4;

namespace {

// The callback object of a window, with its context made current first.
glutyAPI4* target(GLFWwindow* window) {
  // Callbacks may issue GL calls straight away, which act on whatever context is current.
  glfwMakeContextCurrent(window);
  glfwyMGR4* mgr = glfwyMGR4::ms_singleton;
  if (!mgr) return nullptr;
  auto it = mgr->m_apimap.find(window);
  return it == mgr->m_apimap.end() ? nullptr : it->second;
}

// Where each window's pointer was at the last motion event delivered. A
// button or key event is given that place, in the order the events came: the
// pointer's place now (what glfwGetCursorPos asks the server) is already
// further on when events wait in the queue, and a drag would lose its start.
std::map<GLFWwindow*, std::pair<double, double>> s_event_cursor;

// Until a window has had its first motion event, the polled position serves instead. Fractions are
// cut off: 12.9 becomes 12.
void cursor_of(GLFWwindow* window, int& x, int& y) {
  double cx = 0, cy = 0;
  const auto it = s_event_cursor.find(window);
  if (it != s_event_cursor.end()) {
    cx = it->second.first;
    cy = it->second.second;
  } else {
    glfwGetCursorPos(window, &cx, &cy);
  }
  x = static_cast<int>(cx);
  y = static_cast<int>(cy);
}

}  // namespace

glfwyMGR4::~glfwyMGR4() {
  m_apimap.clear();
  m_windowmap.clear();
}

GLFWwindow* glfwyMGR4::addWindow(glutyAPI4* api, const char* title) {
  if (!api) return nullptr;
  GLFWwindow* window = glfwCreateWindow(640, 480, title, nullptr, nullptr);
  if (!window) return nullptr;
  // Registered before the callbacks are installed and init runs, since bridges and SwapBuffers
  // look here. Give each object one window: m_windowmap holds only the latest.
  m_apimap[window] = api;
  m_windowmap[api] = window;
  glfwSetWindowRefreshCallback(window, display_bridge);
  glfwSetWindowSizeCallback(window, reshape_bridge);
  glfwSetKeyCallback(window, key_bridge);
  glfwSetMouseButtonCallback(window, button_bridge);
  glfwSetScrollCallback(window, scroll_bridge);
  glfwSetCursorPosCallback(window, motion_bridge);
  glfwSetDropCallback(window, drop_bridge);
  // init usually creates GL objects, so the context has to be current first. The size callback
  // reports changes only, hence the explicit reshape.
  glfwMakeContextCurrent(window);
  api->init();
  api->reshape(640, 480);
  return window;
}

void glfwyMGR4::MainLoop() {
  if (m_exit) return;
  for (;;) {
    run_timers();
    if (m_exit) return;
    for (auto it = m_apimap.begin(); it != m_apimap.end();) {
      GLFWwindow* window = it->first;
      glutyAPI4* api = it->second;
      if (glfwWindowShouldClose(window)) {
        s_event_cursor.erase(window);
        glfwDestroyWindow(window);
        m_windowmap.erase(api);
        m_timers.erase(api);
        it = m_apimap.erase(it);
        continue;
      }
      if (m_idle) {
        glfwMakeContextCurrent(window);
        api->idle();
      }
      if (m_redisplay) display_bridge(window);
      ++it;
    }
    if (m_apimap.empty()) return;
    // Idling is driven by redraw requests: a post from idle wakes this wait.
    m_redisplay = false;
    wait();
    if (m_exit) return;
  }
}

void glfwyMGR4::Timer(glutyAPI4* api, double seconds) {
  if (api) m_timers[api] = glfwGetTime() + seconds;
}

// Calls the timers that are due, each taken off first so that it may ask again.
void glfwyMGR4::run_timers() {
  const double now = glfwGetTime();
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    glutyAPI4* api = it->first;
    if (it->second > now || !m_windowmap.count(api)) {
      ++it;
      continue;
    }
    it = m_timers.erase(it);
    glfwMakeContextCurrent(m_windowmap[api]);
    api->timer();
    it = m_timers.upper_bound(api);
  }
}

// Waits for events, or until the next timer is due.
void glfwyMGR4::wait() {
  if (m_timers.empty()) {
    glfwWaitEvents();
    return;
  }
  double next = m_timers.begin()->second;
  for (const auto& [api, due] : m_timers) next = std::min(next, due);
  const double left = next - glfwGetTime();
  if (left > 0) glfwWaitEventsTimeout(left);
}

void glfwyMGR4::PostRedisplay() {
  m_redisplay = true;
  glfwPostEmptyEvent();
}

void glfwyMGR4::SwapBuffers(glutyAPI4* api) {
  auto it = m_windowmap.find(api);
  if (it != m_windowmap.end()) glfwSwapBuffers(it->second);
}

// Serves both GLFW's refresh events and the redraws of MainLoop. It swaps after display, so an
// override that calls SwapBuffers as well would swap twice.
void glfwyMGR4::display_bridge(GLFWwindow* window) {
  if (glutyAPI4* api = target(window)) {
    api->display();
    glfwSwapBuffers(window);
  }
}

void glfwyMGR4::reshape_bridge(GLFWwindow* window, int width, int height) {
  if (glutyAPI4* api = target(window)) {
    api->reshape(width, height);
    // The flag is shared, so the next pass redraws all open windows, not just the resized one.
    ms_singleton->PostRedisplay();
  }
}

void glfwyMGR4::key_bridge(GLFWwindow* window, int key, int, int action, int mods) {
  glutyAPI4* api = target(window);
  // target returns null when there is no manager, so testing api first also guards the use of
  // ms_singleton.
  if (!api || !key_action_delivered(action, ms_singleton->m_keyrepeat)) return;
  int x, y;
  cursor_of(window, x, y);
  const translated_key_t k = translate_key(key, mods);
  const bool up = action == GLFW_RELEASE;
  if (k.special) {
    if (up) api->specialkeyup(k.code, x, y);
    else api->specialkey(k.code, x, y);
  } else {
    const auto c = static_cast<unsigned char>(k.code);
    if (up) api->keyboardup(c, x, y);
    else api->keyboard(c, x, y);
  }
}

void glfwyMGR4::button_bridge(GLFWwindow* window, int button, int action, int) {
  glutyAPI4* api = target(window);
  if (!api) return;
  const translated_button_t b = translate_button(button, action);
  if (b.kind == translated_button_t::none) return;
  int x, y;
  cursor_of(window, x, y);
  // Buttons can stand for wheel steps, in which case b.state carries the direction instead of
  // press or release.
  if (b.kind == translated_button_t::mouse) api->mouse(b.button, b.state, x, y);
  else api->mousewheel(b.button, b.state, x, y);
}

void glfwyMGR4::scroll_bridge(GLFWwindow* window, double, double yoffset) {
  glutyAPI4* api = target(window);
  if (!api) return;
  int x, y;
  cursor_of(window, x, y);
  // Sideways movement is dropped; a purely sideways scroll still arrives, with direction 0.
  api->mousewheel(0, scroll_direction(yoffset), x, y);
}

void glfwyMGR4::motion_bridge(GLFWwindow* window, double x, double y) {
  // Recorded before the object is told, so that button and key events after this one report this
  // place.
  s_event_cursor[window] = {x, y};
  if (glutyAPI4* api = target(window)) api->motion(static_cast<int>(x), static_cast<int>(y));
}

void glfwyMGR4::drop_bridge(GLFWwindow* window, int count, const char** paths) {
  if (glutyAPI4* api = target(window)) api->drop(count, paths);
}

}  // namespace gems
