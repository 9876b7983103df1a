#include "hokuva/show_frame.h"

#include <algorithm>
#include <cmath>

#include "hokuva/frame_bound.h"
#include "hokuva/show_bounds.h"
#include "hokuva/show_physics.h"

namespace hokuva {

std::vector<burst_t> show_bursts(const std::vector<firework_t>& show) {
  std::vector<burst_t> out;
  for (const firework_t& f : show) {
    if (f.fires.empty()) continue;
    burst_t b;
    b.point = burst_point(f);
    b.time = f.launchtime + f.bursttime;
    b.launch = f.position;
    b.launch_time = f.launchtime;
    // A fire's velocity is its direction times its speed.
    for (const fire_t& g : f.fires) {
      const float v = g.speed * std::sqrt(g.direction.x * g.direction.x + g.direction.y * g.direction.y +
                                           g.direction.z * g.direction.z);
      if (std::isfinite(v)) b.speed = std::max(b.speed, v);
    }
    for (const fire_t& g : f.fires) {
      for (const powder_t& p : g.powders) {
        if (p.films.empty()) continue;
        b.color = p.films.front().from;
        break;
      }
      if (b.color.a > 0.0f) break;
    }
    out.push_back(b);
  }
  return out;
}

void show_frame_t::reset(const std::vector<firework_t>& show) {
  m_evaluator.reset(show);
  m_ground = ground_height(show);
  m_capacity = frame_bound(show);
  m_points.clear();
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
  if (look.kind() == look_kind_t::night) {
    evaluate_motion(show, t, m_motion);
    motion = m_motion.data();
  }
  look.update(m_points.data(), motion, m_points.size());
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
  frame.time = m_time;
  frame.bursts = &m_bursts;
  frame.effects_scale = view.effects_scale;
  look.render(frame);
}

void set_frame_gl_state() {
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace hokuva
