// The time derivatives of the evaluation's positions, walked with the same
// decisions (in the same single-precision steps) so that point k of the
// motion belongs to point k of the frame. A spark held still where its star
// left it is the one exception: it gives the velocity of the path behind it.
#include "hokuva/show/evaluate_motion.h"

#include <cmath>

#include "hokuva/show/show_physics.h"

namespace hokuva {
namespace {

// d/dt of drag^t * t; a drag of 0 stops the point at once.
float decay_rate(float drag, float t) {
  if (drag <= 0.0f) return 0.0f;
  const float rate = std::pow(drag, t) * (1.0f + t * std::log(drag));
  return std::isfinite(rate) ? rate : 0.0f;
}

// Velocity of q(s) = base + (v + (0, 0, s g / 2)) * drag^s * s at s.
libgr::direction3_t dragged_velocity(const libgr::direction3_t& v, float drag, float s) {
  const float F = drag > 0.0f ? std::pow(drag, s) * s : 0.0f;
  const float dF = decay_rate(drag, s);
  const float dz = 0.5f * gravity * F + (v.z + 0.5f * s * gravity) * dF;
  return {v.x * dF, v.y * dF, std::isfinite(dz) ? dz : 0.0f};
}

// Whether a layer at local time u still burns, as the evaluation walks it.
bool burning(const powder_t& p, float u) {
  for (const film_t& r : p.films) {
    if (r.duration >= u) return true;
    u = u - r.duration;
  }
  return false;
}

void group_motion(const libgr::direction3_t& shell, const fire_t& g, float tb, std::vector<motion_t>& out) {
  const libgr::direction3_t v{g.speed * g.direction.x, g.speed * g.direction.y, g.speed * g.direction.z};
  float rem = tb, acc = 0.0f, body_drag = 0.0f;
  for (const powder_t& p : g.powders) {
    float u;
    libgr::direction3_t velocity;
    if (p.delay == 0.0f) {
      if (p.films.empty()) {
        out.push_back({shell, 0.0f});
        return;
      }
      body_drag = p.drag;
      velocity = dragged_velocity(v, p.drag, tb);
      u = tb;
    } else if (p.delay <= rem) {
      acc = acc + p.delay;
      rem = rem - p.delay;
      // A spark held where its star left it glows along the path the star
      // flew up to it, as a star's trail does: it gives the star's velocity
      // of that moment.
      velocity = p.drag <= 0.0f ? dragged_velocity(v, body_drag, acc) : dragged_velocity(v, p.drag, rem);
      u = rem;
    } else {
      continue;
    }
    if (burning(p, u)) out.push_back({velocity, 0.0f});
  }
}

}  // namespace

void evaluate_motion(const std::vector<firework_t>& show, float t, std::vector<motion_t>& out) {
  out.clear();
  for (const firework_t& f : show) {
    if (f.launchtime >= t) continue;
    const float dt = t - f.launchtime;
    const libgr::direction3_t shell = dragged_velocity(f.velocity, f.drag, dt);
    if (f.bursttime >= dt) {
      out.push_back({shell, 1.0f});
      continue;
    }
    const float tb = dt - f.bursttime;
    for (const fire_t& g : f.fires) group_motion(shell, g, tb, out);
  }
}

}  // namespace hokuva
