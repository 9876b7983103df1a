/*
 * Draws points through m_draw with a blend that keeps the brightest value, either onto the
 * framebuffer the caller has bound or, during a long exposure, into a texture that gathers
 * successive frames. begin_exposure creates that texture and its framebuffer and end_exposure
 * deletes them; between the two, render draws into the texture and then shows it on the frame's
 * target.
 */
#include "hokuva/render/classic_look.h"

#include "hokuva/render/glreport.h"

namespace hokuva {

classic_look_t::classic_look_t() = default;

classic_look_t::~classic_look_t() {
  // GL deletions need a current context, so without one this is skipped.
  if (m_exposing && gl_context_current()) end_exposure();
}

void classic_look_t::init(std::size_t capacity) {
  m_draw.Init(capacity);
  m_texture.Init();
}

void classic_look_t::update(const primitive_t* points, const motion_t*, std::size_t count) {
  m_draw.Update(points, count);
}

// The accumulation texture has the picture's size at the moment the mode
// begins and starts as the clear colour.
void classic_look_t::begin_exposure(int w, int h) {
  // The caller's draw framebuffer may not be 0, so it is remembered here and bound again at the
  // end.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  m_exposing = true;
  glGenFramebuffers(1, &m_fbo);
  glGenTextures(1, &m_fbotex);
  glBindTexture(GL_TEXTURE_2D, m_fbotex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_fbotex, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void classic_look_t::end_exposure() {
  m_exposing = false;
  glDeleteTextures(1, &m_fbotex);
  glDeleteFramebuffers(1, &m_fbo);
}

void classic_look_t::render(const frame_input_t& frame) {
  bind_target();
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // GL_MAX keeps the larger value of each channel and ignores the blend factors: 0.4 drawn over
  // 0.7 stays 0.7.
  glBlendEquation(GL_MAX);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glPolygonOffset(static_cast<float>(frame.offset_factor), static_cast<float>(frame.offset_unit));
  libgr::grPrintError("display(9)");

  m_draw.Draw(frame.count, frame.model, frame.projection);
  report_gl_error();
  if (m_exposing) show_exposure(frame.target);
}

// Normal mode starts each frame from the clear colour; long exposure draws
// over the accumulated texture.
void classic_look_t::bind_target() {
  if (!m_exposing) {
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  libgr::grPrintError("display(6)");
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  libgr::grPrintError("display(7)");
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_fbotex, 0);
  libgr::grPrintError("display(8)");
}

void classic_look_t::show_exposure(GLuint target) {
  libgr::grPrintError("display(11)");
  // Detached before m_texture samples it, so it is not read while attached; bind_target attaches
  // it again next frame.
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  m_texture.Draw(m_fbotex);
}

}  // namespace hokuva
