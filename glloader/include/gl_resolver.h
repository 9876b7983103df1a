// The two things the loader asks the program, chosen by the program: how an
// entry point is resolved, and whether a context is current (GLFW's for
// window programs, EGL's for off-screen ones). The loader itself knows no
// window system.
#pragma once
#include "gl_extloader.h"

typedef gl_extloader_proc (*gl_extloader_resolver_t)(const char* name);
typedef bool (*gl_extloader_context_query_t)();

// Installs another resolver and returns the one it replaces; null puts back
// the default, which resolves nothing.
GL_EXTLOADER_HIDDEN gl_extloader_resolver_t gl_extloader_set_resolver(gl_extloader_resolver_t resolver);

// Installs the question "is a context current on this thread?" and returns
// the one it replaces; null puts back the default, which answers no, so that
// objects are not deleted without a context.
GL_EXTLOADER_HIDDEN gl_extloader_context_query_t gl_extloader_set_context_query(gl_extloader_context_query_t query);
// The installed query's answer.
GL_EXTLOADER_HIDDEN bool gl_extloader_context_current();
