/*
 * Sets up the OpenGL side of a render in prepare(), which has to succeed before draw() steps the
 * show to a frame's time and draws it.
 */
#include "frame_loop.h"

namespace hokuva_render {

bool frame_loop_t::prepare(const options_t& options, std::string& reason) {
  // The context comes first: the OpenGL calls after it need one that is current.
  if (!m_context.create(m_plan.width, m_plan.height, reason)) return false;
  if (!m_readback.create(m_plan.width, m_plan.height, reason)) return false;
  hokuva::set_frame_gl_state();
  m_look = hokuva::make_look(options.look);
  if (!m_look) {
    reason = "the " + options.look + " look is not available in this build";
    return false;
  }
  m_look->set_site(options.site);
  // The look is sized from the frame's capacity, so the reset precedes init().
  m_frame.reset(m_show);
  m_look->init(m_frame.capacity());
  if (options.trails) m_look->begin_exposure(m_plan.width, m_plan.height);
  m_view = make_view(options, m_show, m_plan.width, m_plan.height);
  return true;
}

void frame_loop_t::draw(long i) {
  m_frame.step(m_show, frame_time(m_plan, i), *m_look);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m_frame.draw(*m_look, {m_view.model, m_view.projection, m_plan.width, m_plan.height,
                         1.0f / static_cast<float>(m_plan.fps)});
}

}  // namespace hokuva_render
