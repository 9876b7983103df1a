/*
 * Answers whether the current context offers an extension or a core version. The first
 * isExtensionSupported call turns the context's version text into a linked list of the table rows
 * it satisfies. Later steps search the driver's own extension list, in its indexed or
 * single-string form, and fall back on that linked list. The list is kept between calls, so it
 * describes one context until gl_extloader_forget_versions empties it.
 */
#include <cstring>

#include "gl_extloader_queries.h"

namespace {

gl_extloader_queries_t s_queries = {glGetString, glGetIntegerv, nullptr};

const char* as_text(const GLubyte* s) {
  return reinterpret_cast<const char*>(s);
}

// Reads the decimal number at p (0 if there is no digit) and moves past it;
// a number too long for unsigned long saturates.
unsigned long read_number(const char*& p) {
  unsigned long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    unsigned long digit = static_cast<unsigned long>(*p - '0');
    // Tested before multiplying, so nothing wraps; once saturated, n stays at the maximum through
    // further digits.
    n = n > (~0UL - digit) / 10 ? ~0UL : n * 10 + digit;
  }
  return n;
}

void build_version_list() {
  const char* version = as_text(s_queries.get_string(GL_VERSION));
  if (!version) version = "";
  bool has_3_0 = false;
  for (const addext_t* pair = addexts; pair->name; ++pair) {
    if (gl_version_at_least(version, pair->version)) {
      extension_linkedlist = new extension_node_t{extension_linkedlist, pair->name};
      has_3_0 = has_3_0 || std::strcmp(pair->name, "GL_VERSION_3_0") == 0;
    }
  }
  // glGetStringi comes with 3.0; an older context keeps that row's pointers null.
  if (has_3_0) init_GL_VERSION_3_0();
}

bool in_indexed_list(const char* name) {
  auto get_stringi = s_queries.get_stringi ? s_queries.get_stringi : glGetStringi;
  GLint count = 0;
  s_queries.get_integerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = as_text(get_stringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

// Whether name is a whole space-separated word of the extension string.
bool in_extension_string(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  const std::size_t length = std::strlen(name);
  // Stepping over a whole match cannot skip a word start, because the name holds no space. For
  // GL_EXT_foo in "GL_EXT_foobar GL_EXT_foo", the first match fails at the b and the second
  // succeeds.
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
    bool starts_word = p == list || p[-1] == ' ';
    bool ends_word = p[length] == ' ' || p[length] == '\0';
    if (starts_word && ends_word) return true;
  }
  return false;
}

bool in_version_list(const char* name) {
  for (const extension_node_t* node = extension_linkedlist; node; node = node->next) {
    if (std::strcmp(node->name, name) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" {

extension_node_t* extension_linkedlist = nullptr;

int isExtensionSupported(const char* name) {
  // An empty list counts as not built: without a version text no row matches, and the next call
  // tries again. Building may also load glGetStringi, so it must come before the test of that
  // pointer below.
  if (!extension_linkedlist) build_version_list();
  GLint major = 0;
  // A context before 3.0 does not know the query and would keep GL_INVALID_ENUM pending.
  if (in_version_list("GL_VERSION_3_0")) s_queries.get_integerv(GL_MAJOR_VERSION, &major);
  // A name with a space could match across two neighbouring words of the extension string.
  if (!name || !*name || std::strchr(name, ' ')) return 0;
  bool has_stringi = s_queries.get_stringi || glGetStringi;
  if (major > 2 && has_stringi) {
    if (in_indexed_list(name)) return 1;
  } else if (in_extension_string(as_text(s_queries.get_string(GL_EXTENSIONS)), name)) {
    return 1;
  }
  return in_version_list(name) ? 1 : 0;
}

}  // extern "C"

// The cached list is left alone; call gl_extloader_forget_versions as well if the new queries
// describe another version.
gl_extloader_queries_t gl_extloader_set_queries(const gl_extloader_queries_t& queries) {
  gl_extloader_queries_t previous = s_queries;
  s_queries = queries;
  return previous;
}

void gl_extloader_forget_versions() {
  while (extension_linkedlist) {
    extension_node_t* node = extension_linkedlist;
    extension_linkedlist = node->next;
    delete node;
  }
}

// Compares number by number, not as text: "3.10" against "3.3" gives 3 = 3, then 10 > 3, so 1.
// "3.3.0 x" against "3.3" gives 1 because required ends first, and "3" against "3.3" gives 0.
// Separators are skipped without being compared; required must not be null.
int gl_version_at_least(const char* version, const char* required) {
  if (!version || !*version) return 0;
  for (;;) {
    unsigned long v = read_number(version);
    unsigned long r = read_number(required);
    if (v != r) return v > r;
    if (!*version) return !*required;
    if (!*required) return 1;
    ++version;
    ++required;
    if (!*version) return !*required;
  }
}
