/*
 * Carries a show from its state at time t to a look that draws it, for a plain list of fireworks
 * or for a playable show. A reset sizes the buffers and must match the kind of show stepped
 * afterwards. Each step works out the points and uploads them to the look, and draw then renders
 * what was uploaded last, with that upload's time.
 */
#include "hokuva/render/show_frame.h"


#include "hokuva/show/frame_bound.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/show/show_physics.h"

namespace hokuva {

void show_frame_t::reset(const std::vector<firework_t>& show) {
  // Pointers left from a playable show are dropped, so none is kept after the switch to a plain
  // list.
  m_playable = nullptr;
  m_playable_bursts = nullptr;
  m_evaluator.reset(show);
  m_ground = ground_height(show);
  m_capacity = frame_bound(show);
  m_points.clear();
  // Room for the bound is taken once, so steps that stay within it do not reallocate.
  m_points.reserve(m_capacity);
  m_bursts = show_bursts(show);
}

step_result_t show_frame_t::step(std::vector<firework_t>& show, float t, look_t& look) {
  const step_result_t result = m_evaluator.evaluate(show, t, m_points);
  upload(show, t, look);
  return result;
}

void show_frame_t::upload(const std::vector<firework_t>& show, float t, look_t& look) {
  // Only a look that draws movement pays for working it out.
  const motion_t* motion = nullptr;
  // A look that draws no movement is handed a null motion pointer.
  if (look.draws_motion()) {
    evaluate_motion(show, t, m_motion);
    motion = m_motion.data();
  }
  look.update(m_points.data(), motion, m_points.size());
  m_time = t;
}

void show_frame_t::reset(playable_show_t& show) {
  // The show's address is kept, not a copy, so the show has to outlive its use here.
  m_playable = &show;
  m_playable_bursts = nullptr;
  m_evaluator = evaluator_t();
  m_ground = show.ground();
  m_capacity = show.capacity();
  m_points.clear();
  m_points.reserve(m_capacity);
  m_bursts.clear();
}

step_result_t show_frame_t::step(playable_show_t& show, float t, look_t& look) {
  const step_result_t result = show.evaluate(t, m_points);
  upload(show, t, look);
  return result;
}

void show_frame_t::upload(playable_show_t& show, float t, look_t& look) {
  const motion_t* motion = nullptr;
  if (look.draws_motion()) {
    show.motion(t, m_motion);
    // A point of a star's trail draws its line back to the next one.
    show.looks(t, m_points.size(), m_looks);
    // Must follow motion(), whose value it replaces: a reach of 3 turns shell into -3, and the
    // sign marks a trail point. Points with no reach keep the shell they had.
    for (std::size_t i = 0; i < m_looks.size() && i < m_motion.size(); ++i)
      if (m_looks[i].reach > 0.0f) m_motion[i].shell = -m_looks[i].reach;
    motion = m_motion.data();
  }
  look.update(m_points.data(), motion, m_points.size());
  // Points at what the show returned for this t, so it is taken afresh at each upload.
  m_playable_bursts = &show.bursts(t);
  m_time = t;
}

void show_frame_t::draw(look_t& look, const frame_view_t& view) const {
  frame_input_t frame;
  frame.count = m_points.size();
  frame.model = view.model;
  frame.projection = view.projection;
  frame.width = view.width;
  frame.height = view.height;
  frame.dt = view.dt;
  frame.ground = m_ground;
  frame.target = view.target;
  // The time of the last upload, so drawing again without a step shows the same moment.
  frame.time = m_time;
  frame.bursts = &bursts();
  frame.effects_scale = view.effects_scale;
  frame.offset_factor = view.offset_factor;
  frame.offset_unit = view.offset_unit;
  look.render(frame);
}

void set_frame_gl_state() {
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  glDisable(GL_DITHER);
  // With no depth test, drawing order alone decides what lands on top.
  glDisable(GL_DEPTH_TEST);
}

}  // namespace hokuva
