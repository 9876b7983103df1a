/*
 * Hands the GL loader two answers drawn from GLFW: the address of an entry point by name, and
 * whether a context is current.
 */
#include "glfw_gl.h"

#include "gl_resolver.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace hokuva {

namespace {

gl_extloader_proc glfw_resolver(const char* name) { return glfwGetProcAddress(name); }
bool glfw_context_current() { return glfwGetCurrentContext() != nullptr; }

}  // namespace

void use_glfw_for_gl() {
  gl_extloader_set_resolver(glfw_resolver);
  gl_extloader_set_context_query(glfw_context_current);
}

}  // namespace hokuva
