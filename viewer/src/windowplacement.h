// Placement of the viewer's window over the primary monitor's work area.
#pragma once
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "window_state.h"

namespace hokuva {

// Remembers the window's size and position in state's winwidth, winheight,
// winx and winy, then moves it to (0, 0) and sizes it to the work area.
void cover_work_area(GLFWwindow* window, window_state_t& state);

// Returns the window to the remembered geometry, if there is one.
void restore_window(GLFWwindow* window, const window_state_t& state);

}  // namespace hokuva
