// One frame: the simulation step (idle), its display and the projection.
#include "hokuva/render/glreport.h"
#include "hokuva/viewer/clock.h"
#include "libgr/projection.h"
#include "sound_effects.h"
#include "sound_music.h"
#include "window_state.h"
#include "hokuva/render/view_projection.h"
#include "viewwindow.h"

namespace hokuva {

void ViewWindow::idle() {
  if (loading_step()) return;
  if (m_script_watch.changed(clock_now() / 1000)) reload_script();
  follow_reload();
  follow_music(*this);
  play_moment();
}

void ViewWindow::play_moment() {
  m_showtime = m_clock.time_at(clock_now());
  const float t = m_showtime / 1000000.0f;
  const step_result_t step = m_player.step(t);
  if (!m_options.mute) play_effect_sounds(*this, step.sounds, t);
  report_gl_error();
  // An empty frame ends the show only when nothing is still to come.
  if (m_player.ended(t)) restart_show(true);
  manager().PostRedisplay();
}

void ViewWindow::display() {
  if (m_loading.active()) {
    m_loading.draw();
    return;
  }
  // While the show plays, the glow's resolution follows what the frames
  // cost; a paused picture is drawn at full resolution.
  const clock_value_t now = clock_now();
  if (m_clock.paused()) {
    m_effects.still();
  } else if (m_last_display != 0) {
    // A gap of a quarter second or more is a stall or a jump, no frame's cost.
    const double ms = static_cast<double>(static_cast<std::int64_t>(now - m_last_display)) / 1000.0;
    if (ms < 250.0) m_effects.add_frame(ms);
  }
  m_last_display = m_clock.paused() ? 0 : now;
  frame_view_t view{m_window.modelmtx, m_window.projmtx, m_window.width, m_window.height};
  view.effects_scale = m_effects.scale();
  view.offset_factor = m_window.polyoffsetfactor;
  view.offset_unit = m_window.polyoffsetunit;
  m_player.draw(view);
  draw_overlay();
}

void ViewWindow::reshape(int, int) {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window(), &w, &h);
  m_window.width = w;
  m_window.height = h;
  glViewport(0, 0, w, h);
  follow_framebuffer(w, h);
}

}  // namespace hokuva
