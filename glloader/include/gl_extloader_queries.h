// The context queries behind isExtensionSupported, replaceable in tests, and
// the version comparison it applies to what they return.
#pragma once
#include "gl_extloader.h"

struct gl_extloader_queries_t {
  const GLubyte* (*get_string)(GLenum name);
  void (*get_integerv)(GLenum pname, GLint* data);
  // null: the loaded glGetStringi
  const GLubyte* (*get_stringi)(GLenum name, GLuint index);
};

// Installs other queries and returns those they replace.
GL_EXTLOADER_HIDDEN gl_extloader_queries_t gl_extloader_set_queries(const gl_extloader_queries_t& queries);

// Empties extension_linkedlist, so that the next query rebuilds it.
GL_EXTLOADER_HIDDEN void gl_extloader_forget_versions();

// 1 if the context's version text is at least the table's version text.
GL_EXTLOADER_HIDDEN int gl_version_at_least(const char* version, const char* required);
