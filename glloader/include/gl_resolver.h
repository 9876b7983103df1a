// The resolver behind __gl_GetProcAddress, chosen by the program: GLFW's
// for window programs, EGL's for off-screen ones.
#pragma once
#include "gl_extloader.h"

typedef gl_extloader_proc (*gl_extloader_resolver_t)(const char* name);

// Installs another resolver (null restores glfwGetProcAddress) and returns
// the one it replaces.
GL_EXTLOADER_HIDDEN gl_extloader_resolver_t gl_extloader_set_resolver(gl_extloader_resolver_t resolver);
