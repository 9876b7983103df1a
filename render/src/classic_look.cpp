#include "hokuva/render/classic_look.h"

#include "hokuva/render/glreport.h"
#include "libgr/glerror.h"

namespace hokuva {

struct classic_look_t::owned_t {
  draw_t draw;
  texture_t texture;
  GLuint fbo = 0;
  GLuint fbotex = 0;
  int offsetfactor = 0;
  int offsetunit = 0;
};

classic_look_t::classic_look_t()
    : m_owned(std::make_unique<owned_t>()),
      m_state{m_owned->draw,   m_owned->texture,      m_owned->fbo,
              m_owned->fbotex, m_owned->offsetfactor, m_owned->offsetunit} {}

classic_look_t::classic_look_t(const classic_state_t& state) : m_state(state) {}

classic_look_t::~classic_look_t() {
  // Only a look that keeps its own objects deletes them.
  if (m_owned && m_exposing && gl_context_current()) end_exposure();
}

void classic_look_t::init(std::size_t capacity) {
  m_state.draw.Init(capacity);
  m_state.texture.Init();
}

void classic_look_t::update(const primitive_t* points, const motion_t*, std::size_t count) {
  m_state.draw.Update(points, count);
}

// The accumulation texture has the picture's size at the moment the mode
// begins and starts as the clear colour.
void classic_look_t::begin_exposure(int w, int h) {
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  m_exposing = true;
  glGenFramebuffers(1, &m_state.fbo);
  glGenTextures(1, &m_state.fbotex);
  glBindTexture(GL_TEXTURE_2D, m_state.fbotex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, m_state.fbo);
  glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_state.fbotex, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void classic_look_t::end_exposure() {
  m_exposing = false;
  glDeleteTextures(1, &m_state.fbotex);
  glDeleteFramebuffers(1, &m_state.fbo);
}

void classic_look_t::render(const frame_input_t& frame) {
  bind_target();
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glPolygonOffset(static_cast<float>(m_state.offsetfactor), static_cast<float>(m_state.offsetunit));
  libgr::grPrintError("display(9)");

  m_state.draw.Draw(frame.count, frame.model, frame.projection);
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
  glBindFramebuffer(GL_FRAMEBUFFER, m_state.fbo);
  libgr::grPrintError("display(7)");
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_state.fbotex, 0);
  libgr::grPrintError("display(8)");
}

void classic_look_t::show_exposure(GLuint target) {
  libgr::grPrintError("display(11)");
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  m_state.texture.Draw(m_state.fbotex);
}

}  // namespace hokuva
