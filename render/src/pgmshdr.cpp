/*
 * Compiles shaders, links them into programs and keeps one program alive for however many users
 * share it. The first Init of a gl_program_t builds the program and later ones only raise its
 * count; the Destroy that brings the count back to zero deletes it. Compile and link errors go to
 * the report with the driver's log, while the object's name is still returned. The GL calls need a
 * current context, which Destroy checks for itself.
 */
#include "hokuva/render/pgmshdr.h"

#include <iostream>
#include <vector>

#include "gl_resolver.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

// Writes the message and the driver's log; n is the log length the driver gave.
template <class GetLog>
void report_log(const char* message, GLint n, GetLog getlog) {
  // A driver without a log may give 0, which leaves a one-byte buffer holding only the terminator,
  // so the message is reported alone.
  if (n < 0) n = 0;
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  GLsizei written = 0;
  getlog(n, &written, buffer.data());
  // Keeps the terminator inside the n + 1 bytes: with n = 10, a written count of 12 becomes 10,
  // the last index.
  if (written < 0 || written > n) written = n;
  buffer[static_cast<size_t>(written)] = '\0';
  libutils::report_line(std::string(message) + buffer.data());
}

}  // namespace

GLuint InitShader(GLenum type, const char* source, int length) {
  const GLuint shader = glCreateShader(type);
  const GLchar* sources[] = {source};
  const GLint lengths[] = {length};
  glShaderSource(shader, 1, sources, lengths);
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_FALSE) {
    GLint n = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &n);
    report_log("shader compile error.\n", n,
               [shader](GLint size, GLsizei* written, char* text) { glGetShaderInfoLog(shader, size, written, text); });
  }
  return shader;
}

GLuint InitProgram(size_t count, const int* shaders) {
  const GLuint program = glCreateProgram();
  for (size_t i = 0; i < count; ++i) glAttachShader(program, static_cast<GLuint>(shaders[i]));
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status == GL_FALSE) {
    GLint n = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &n);
    report_log("program link error.\n", n, [program](GLint size, GLsizei* written, char* text) {
      glGetProgramInfoLog(program, size, written, text);
    });
  }
  return program;
}

bool gl_context_current() { return gl_extloader_context_current(); }

bool gl_program_t::Init(const char* vertexsource, size_t vertexsize, const char* fragmentsource,
                        size_t fragmentsize) {
  // The count rises on each call, but only the call that finds it at 0 goes on to build. False
  // means the program was already there and these sources were ignored; true tells the caller to
  // look up its uniform locations.
  if (m_refcount++ != 0) return false;
  m_vertexshader = InitShader(GL_VERTEX_SHADER, vertexsource, static_cast<int>(vertexsize));
  m_fragmentshader = InitShader(GL_FRAGMENT_SHADER, fragmentsource, static_cast<int>(fragmentsize));
  const int shaders[] = {static_cast<int>(m_vertexshader), static_cast<int>(m_fragmentshader)};
  m_program = InitProgram(2, shaders);
  return true;
}

void gl_program_t::Destroy() {
  // An unmatched Destroy would wrap the count.
  if (m_refcount == 0) return;
  // The decrement comes first in the condition, so the count stays right even when there is no
  // context and the GL objects are left alone.
  if (--m_refcount != 0 || !gl_context_current()) return;
  // A shader still attached to a program is only marked by glDeleteShader, so both are detached
  // first.
  glDetachShader(m_program, m_vertexshader);
  glDetachShader(m_program, m_fragmentshader);
  glDeleteShader(m_vertexshader);
  glDeleteShader(m_fragmentshader);
  glDeleteProgram(m_program);
}

GLint gl_program_t::getUniformLocation(const char* name) { return glGetUniformLocation(m_program, name); }

void gl_program_t::Use() { glUseProgram(m_program); }

void gl_program_t::Unuse() { glUseProgram(0); }

}  // namespace hokuva
