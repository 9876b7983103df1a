#include "gl_resolver.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

gl_extloader_proc glfw_resolver(const char* name) { return glfwGetProcAddress(name); }

gl_extloader_resolver_t s_resolver = glfw_resolver;

}  // namespace

gl_extloader_resolver_t gl_extloader_set_resolver(gl_extloader_resolver_t resolver) {
  const gl_extloader_resolver_t previous = s_resolver;
  s_resolver = resolver ? resolver : glfw_resolver;
  return previous;
}

extern "C" gl_extloader_proc __gl_GetProcAddress(const char* name) { return s_resolver(name); }
