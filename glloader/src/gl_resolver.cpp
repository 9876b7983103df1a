/*
 * Keeps the program's two callbacks in static pointers that are never null, because each setter
 * replaces null with a default; calls through them therefore need no check.
 */
#include "gl_resolver.h"

namespace {

gl_extloader_proc resolve_nothing(const char*) { return nullptr; }
bool no_context() { return false; }

gl_extloader_resolver_t s_resolver = resolve_nothing;
gl_extloader_context_query_t s_context_query = no_context;

}  // namespace

gl_extloader_resolver_t gl_extloader_set_resolver(gl_extloader_resolver_t resolver) {
  // The previous pointer may be the default itself, so passing it back later restores the earlier
  // state exactly.
  const gl_extloader_resolver_t previous = s_resolver;
  s_resolver = resolver ? resolver : resolve_nothing;
  return previous;
}

gl_extloader_context_query_t gl_extloader_set_context_query(gl_extloader_context_query_t query) {
  const gl_extloader_context_query_t previous = s_context_query;
  s_context_query = query ? query : no_context;
  return previous;
}

bool gl_extloader_context_current() { return s_context_query(); }

extern "C" gl_extloader_proc __gl_GetProcAddress(const char* name) { return s_resolver(name); }
