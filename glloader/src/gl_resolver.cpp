#include "gl_extloader.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

extern "C" gl_extloader_proc __gl_GetProcAddress(const char* name) {
  return glfwGetProcAddress(name);
}
