// A stand-in for the GL queries of a context, installed for one test.
#pragma once
#include <string>
#include <vector>

#include "gl_extloader_queries.h"

struct fake_context {
  std::string version;
  GLint major = 0;  // 0: the context does not know GL_MAJOR_VERSION
  std::string extensions;
  bool extensions_null = false;
  std::vector<std::string> indexed;
  bool has_stringi = true;  // false: leave glGetStringi to the loader

  static fake_context& current() {
    static fake_context s_context;
    return s_context;
  }

  static const GLubyte* get_string(GLenum name) {
    const fake_context& c = current();
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>(c.version.c_str());
    if (name == GL_EXTENSIONS && !c.extensions_null) return reinterpret_cast<const GLubyte*>(c.extensions.c_str());
    return nullptr;
  }
  static void get_integerv(GLenum pname, GLint* data) {
    const fake_context& c = current();
    if (pname == GL_MAJOR_VERSION && c.major) *data = c.major;
    if (pname == GL_NUM_EXTENSIONS) *data = static_cast<GLint>(c.indexed.size());
  }
  static const GLubyte* get_stringi(GLenum name, GLuint index) {
    const fake_context& c = current();
    if (name != GL_EXTENSIONS || index >= c.indexed.size()) return nullptr;
    return reinterpret_cast<const GLubyte*>(c.indexed[index].c_str());
  }
};

// Installs the fake queries with a fresh version list; restores the real ones after.
class fake_context_scope {
 public:
  explicit fake_context_scope(const fake_context& context) {
    fake_context::current() = context;
    gl_extloader_forget_versions();
    m_previous = gl_extloader_set_queries({fake_context::get_string, fake_context::get_integerv,
                                           context.has_stringi ? fake_context::get_stringi : nullptr});
  }
  ~fake_context_scope() {
    gl_extloader_set_queries(m_previous);
    gl_extloader_forget_versions();
  }
  fake_context_scope(const fake_context_scope&) = delete;
  fake_context_scope& operator=(const fake_context_scope&) = delete;

 private:
  gl_extloader_queries_t m_previous{};
};
