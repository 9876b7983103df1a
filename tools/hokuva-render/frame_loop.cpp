#include "frame_loop.h"

#include "hokuva/evaluate_motion.h"

namespace hokuva_render {

namespace {

std::size_t layer_count(const std::vector<hokuva::firework_t>& show) {
  std::size_t capacity = 0;
  for (const hokuva::firework_t& f : show)
    for (const hokuva::fire_t& g : f.fires) capacity += g.powders.size();
  return capacity;
}

}  // namespace

bool frame_loop_t::prepare(const options_t& options, std::string& reason) {
  if (!m_context.create(m_plan.width, m_plan.height, reason)) return false;
  if (!m_readback.create(m_plan.width, m_plan.height, reason)) return false;
  // The viewer's frame state: grey clear colour, no dithering, no depth.
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  m_look = hokuva::make_look(options.look);
  if (!m_look) {
    reason = std::string("the ") + hokuva::look_name(options.look) + " look is not available in this build";
    return false;
  }
  const std::size_t capacity = layer_count(m_show);
  m_points.reserve(capacity);
  m_look->init(capacity);
  if (options.trails) m_look->begin_exposure(m_plan.width, m_plan.height);
  m_view = make_view(options, m_show, m_plan.width, m_plan.height);
  m_evaluator.reset(m_show);
  m_ground = hokuva::ground_height(m_show);
  return true;
}

void frame_loop_t::draw(long i) {
  const float t = frame_time(m_plan, i);
  m_evaluator.evaluate(m_show, t, m_points);
  // Only the night look draws movement; as in the viewer, only it pays for it.
  const hokuva::motion_t* motion = nullptr;
  if (m_look->kind() == hokuva::look_kind_t::night) {
    hokuva::evaluate_motion(m_show, t, m_motion);
    motion = m_motion.data();
  }
  m_look->update(m_points.data(), motion, m_points.size());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  hokuva::frame_input_t frame;
  frame.count = m_points.size();
  frame.model = m_view.model;
  frame.projection = m_view.projection;
  frame.width = m_plan.width;
  frame.height = m_plan.height;
  frame.dt = 1.0f / static_cast<float>(m_plan.fps);
  frame.ground = m_ground;
  frame.target = 0;
  m_look->render(frame);
}

}  // namespace hokuva_render
