// One frame: the simulation step (idle), its display and the projection.
#include "glreport.h"
#include "hokuva/clock.h"
#include "libgr/glerror.h"
#include "libgr/projection.h"
#include "sound_effects.h"
#include "sound_music.h"
#include "viewglobals.h"
#include "viewprojection.h"
#include "viewwindow.h"

namespace hokuva {

void ViewWindow::idle() {
  follow_music(*this);
  m_nowtime = clock_now();
  m_showtime = show_time_at(m_nowtime);
  const float t = m_showtime / 1000000.0f;

  const step_result_t step = m_evaluator.evaluate(m_fireworks, t, m_primitives);
  if (!m_options.mute) play_effect_sounds(*this, step.sounds, t);
  draw.Update(m_primitives.data(), m_primitives.size());
  report_gl_error();

  // An empty frame ends the show only when nothing is still to come.
  if (m_evaluator.should_restart(t, m_primitives.size())) {
    m_looping = true;
    keyboard(13, 0, 0);
    m_looping = false;
  }
  manager().PostRedisplay();
}

void ViewWindow::display() {
  bind_target();
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glPolygonOffset(static_cast<float>(polyoffsetfactor), static_cast<float>(polyoffsetunit));
  libgr::grPrintError("display(9)");

  draw.Draw(m_primitives.size(), modelmtx, projmtx);
  report_gl_error();
  if (m_exposure) show_exposure();
  draw_overlay();
}

// Normal mode starts each frame from the clear colour; long exposure draws
// over the accumulated texture.
void ViewWindow::bind_target() {
  if (!m_exposure) {
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  libgr::grPrintError("display(6)");
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  libgr::grPrintError("display(7)");
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_fbotex, 0);
  libgr::grPrintError("display(8)");
}

void ViewWindow::show_exposure() {
  libgr::grPrintError("display(11)");
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  texture.Draw(m_fbotex);
}

void ViewWindow::reshape(int, int) {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window(), &w, &h);
  width = w;
  height = h;
  glViewport(0, 0, w, h);
  follow_framebuffer(w, h);
}

}  // namespace hokuva
