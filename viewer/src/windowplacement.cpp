/*
 * Covers the work area and undoes it, the earlier geometry passing between the two calls through
 * globals, so restoring returns to what the latest cover saved.
 */
#include "windowplacement.h"

#include "viewglobals.h"

namespace hokuva {

void cover_work_area(GLFWwindow* window) {
  if (!window) return;
  int w = 0, h = 0, x = 0, y = 0;
  glfwGetWindowSize(window, &w, &h);
  glfwGetWindowPos(window, &x, &y);
  int ax = 0, ay = 0, aw = 0, ah = 0;
  // Without a monitor there is no work area to cover.
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return;
  glfwGetMonitorWorkarea(monitor, &ax, &ay, &aw, &ah);
  // Saved only once a monitor is found, so an early return keeps the previous geometry.
  winwidth = w;
  winheight = h;
  winx = x;
  winy = y;
  glfwSetWindowPos(window, 0, 0);
  glfwSetWindowSize(window, aw, ah);
}

void restore_window(GLFWwindow* window) {
  // A zero width or height counts as nothing remembered.
  if (!window || winwidth == 0 || winheight == 0) return;
  glfwSetWindowSize(window, winwidth, winheight);
  glfwSetWindowPos(window, winx, winy);
}

}  // namespace hokuva
