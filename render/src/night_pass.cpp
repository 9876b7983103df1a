/*
 * Builds GL programs from named shader sources, draws a viewport-covering triangle with them, and
 * owns textures to draw into. The init calls look up the sources, splice in the defines and create
 * the GL objects; a caller then binds a target, calls use(), sets its uniforms and calls draw().
 * m_init and a nonzero m_fbo record that GL objects exist, so destroy() may run twice and creation
 * may be repeated after it. The work needs a current GL context, which the destructors test for.
 */
#include "night_pass.h"

#include <iostream>
#include <string>

#include "libutils/error.h"
#include "shader_sources.h"

namespace hokuva {

namespace {

bool found(const shader_text_t& text, const char* file) {
  if (text.text) return true;
  libutils::report("no shader %s", file);
  return false;
}

// The source with the defines after its first (#version) line.
std::string with_defines(std::string source, const char* defines) {
  // The defines have to end in a newline, or the last one would run into the source line that
  // follows. A source without any newline comes back unchanged, the defines left out.
  const std::size_t body = source.find('\n');
  if (body != std::string::npos) source.insert(body + 1, defines);
  return source;
}

}  // namespace

bool init_program(gl_program_t& program, const char* vertex_file, const char* fragment_file, const char* defines) {
  const shader_text_t vertex = shader_source(vertex_file);
  const shader_text_t fragment = shader_source(fragment_file);
  if (!found(vertex, vertex_file) || !found(fragment, fragment_file)) return false;
  const std::string vertex_text = with_defines(vertex.text, defines);
  const std::string fragment_text = with_defines(fragment.text, defines);
  // size() leaves out the terminating zero, which the lengths passed here count.
  program.Init(vertex_text.c_str(), vertex_text.size() + 1, fragment_text.c_str(), fragment_text.size() + 1);
  return true;
}

fullscreen_pass_t::~fullscreen_pass_t() {
  if (gl_context_current()) destroy();
}

bool fullscreen_pass_t::init(const char* fragment_file, const char* library_file, const char* defines) {
  // A second call changes nothing, even with other file names; destroy() has to come first.
  if (m_init) return true;
  const shader_text_t vertex = shader_source("fullscreen.vert.glsl");
  const shader_text_t fragment = shader_source(fragment_file);
  // Without a library an empty text takes its place, so found() passes and the concatenation below
  // adds nothing.
  const shader_text_t library = library_file ? shader_source(library_file) : shader_text_t{"", 1};
  if (!found(vertex, "fullscreen.vert.glsl") || !found(fragment, fragment_file) ||
      !found(library, library_file))
    return false;
  // GLSL lets main call a function declared before it and defined after it.
  const std::string source = with_defines(std::string(fragment.text) + library.text, defines);
  m_program.Init(vertex.text, vertex.size, source.c_str(), source.size() + 1);
  // The triangle comes from gl_VertexID; the vertex array only has to exist.
  glGenVertexArrays(1, &m_vao);
  // Set last, so an init that stopped at a missing file can be tried again.
  m_init = true;
  return true;
}

void fullscreen_pass_t::destroy() {
  if (!m_init) return;
  m_program.Destroy();
  glDeleteVertexArrays(1, &m_vao);
  m_vao = 0;
  m_init = false;
}

void fullscreen_pass_t::draw() const {
  if (!m_init) return;
  glBindVertexArray(m_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void fullscreen_pass_t::draw(const std::vector<pixel_rect_t>& rects) const {
  if (!m_init || rects.empty()) return;
  // The same triangle under a scissor per rectangle: every pixel drawn
  // gets exactly what the full-screen pass gives it.
  glEnable(GL_SCISSOR_TEST);
  glBindVertexArray(m_vao);
  for (const pixel_rect_t& r : rects) {
    // glScissor rejects a negative size and keeps the previous box, which the draw would then fill
    // a second time.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
}

float_target_t::~float_target_t() {
  if (gl_context_current()) destroy();
}

bool float_target_t::resize(int w, int h, GLenum format) {
  if (w == m_width && h == m_height && format == m_format && m_fbo) return false;
  destroy();
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
  // The texture has a single level; GL's default minifying filter expects a full mipmap chain and
  // would leave it incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Remembered so that making a target in mid-frame does not redirect the caller's drawing.
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  m_width = w;
  m_height = h;
  m_format = format;
  return true;
}

void float_target_t::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glViewport(0, 0, m_width, m_height);
}

void float_target_t::clear() const {
  bind();
  // Not glClear: the caller's clear colour stays as it was.
  const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 0, none);
}

void float_target_t::upload(const float* rgba, int first, int end) const {
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // rgba is the start of the whole picture, not of the first row wanted: at width 640 and first 10
  // the copy begins 10 * 640 * 4 = 25600 floats in.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, m_width, end - first, GL_RGBA, GL_FLOAT,
                  rgba + static_cast<std::size_t>(first) * m_width * 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void float_target_t::destroy() {
  if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
  if (m_texture) glDeleteTextures(1, &m_texture);
  m_fbo = m_texture = 0;
  m_width = m_height = 0;
  m_format = 0;
}

}  // namespace hokuva
