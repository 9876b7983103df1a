/*
 * Saves the window's geometry in the caller's window_state_t before enlarging it, so that
 * restore_window can put it back; neither function keeps state of its own.
 */
#include "windowplacement.h"


namespace hokuva {

void cover_work_area(GLFWwindow* window, window_state_t& state) {
  if (!window) return;
  int w = 0, h = 0, x = 0, y = 0;
  glfwGetWindowSize(window, &w, &h);
  glfwGetWindowPos(window, &x, &y);
  int ax = 0, ay = 0, aw = 0, ah = 0;
  // Without a monitor there is no work area to cover.
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return;
  glfwGetMonitorWorkarea(monitor, &ax, &ay, &aw, &ah);
  // Written only once a monitor is found, so the early returns leave an older remembered geometry
  // untouched.
  state.winwidth = w;
  state.winheight = h;
  state.winx = x;
  state.winy = y;
  glfwSetWindowPos(window, 0, 0);
  glfwSetWindowSize(window, aw, ah);
}

void restore_window(GLFWwindow* window, const window_state_t& state) {
  if (!window || state.winwidth == 0 || state.winheight == 0) return;
  glfwSetWindowSize(window, state.winwidth, state.winheight);
  glfwSetWindowPos(window, state.winx, state.winy);
}

}  // namespace hokuva
