// The evaluation written formula for formula as the show's timing rules
// state them; the reference that the fast evaluation must match bit for bit.
#include <cmath>

#include "evaluate_fp.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/show_physics.h"

namespace hokuva {
namespace {

// The colour of a ramp at local time u, with u <= duration.
libgr::color3a_t ramp_color(const film_t& r, float u) {
  // A zero-length ramp reached at its start would divide 0 by 0, an endless
  // one infinity by infinity.
  if (r.duration == 0.0f) return r.to;
  if (std::isinf(r.duration)) return r.from;
  const float w = (r.duration - u) / r.duration;
  return {w * r.from.r + (1.0f - w) * r.to.r, w * r.from.g + (1.0f - w) * r.to.g,
          w * r.from.b + (1.0f - w) * r.to.b, w * r.from.a + (1.0f - w) * r.to.a};
}

// Walks the timeline of a layer; appends its point unless it has burnt out.
void append_layer(const powder_t& p, const libgr::position3_t& q, float u,
                  std::vector<primitive_t>& out) {
  for (const film_t& r : p.films) {
    if (r.duration >= u) {
      out.push_back({q, p.size, ramp_color(r, u)});
      return;
    }
    u = u - r.duration;
  }
}

void evaluate_group(const firework_t& f, const fire_t& g, const libgr::position3_t& P,
                    const libgr::position3_t& B, float tb, std::vector<primitive_t>& out) {
  const libgr::direction3_t v{g.speed * g.direction.x, g.speed * g.direction.y,
                              g.speed * g.direction.z};
  float acc = 0.0f;
  float rem = tb;
  float prev = 1.0f;
  for (const powder_t& p : g.powders) {
    libgr::position3_t Q;
    float u;
    if (p.delay == 0.0f) {
      if (p.films.empty()) {
        out.push_back({P, f.size, f.color});
        return;
      }
      prev = p.drag;
      const float F = std::pow(p.drag, tb) * tb;
      Q = {B.x + v.x * F, B.y + v.y * F, B.z + (v.z + (0.5f * tb) * gravity) * F};
      u = tb;
    } else if (p.delay <= rem) {
      acc = acc + p.delay;
      rem = rem - p.delay;
      const float A = std::pow(prev, acc) * acc;
      const float R = std::pow(p.drag, rem) * rem;
      const libgr::position3_t E{B.x + A * v.x, B.y + A * v.y,
                                 B.z + ((acc * 0.5f) * gravity + v.z) * A};
      Q = {v.x * R + E.x, v.y * R + E.y, ((rem * 0.5f) * gravity + v.z) * R + E.z};
      u = rem;
    } else {
      continue;
    }
    append_layer(p, Q, u, out);
  }
}

}  // namespace

step_result_t evaluate_literal(std::vector<firework_t>& show, float t,
                               std::vector<primitive_t>& out) {
  step_result_t result{0};
  out.clear();
  for (firework_t& f : show) {
    if (f.launchtime >= t) {
      f.launched = false;
      continue;
    }
    if (!f.launched) {
      ++result.sounds;
      f.launched = true;
    }
    const float dt = t - f.launchtime;
    const float D = std::pow(f.drag, dt);
    const libgr::position3_t P = shell_in_flight(f.position, f.velocity, dt, D);
    if (f.bursttime >= dt) {
      f.exploded = false;
      out.push_back({P, f.size, f.color});
      continue;
    }
    if (!f.exploded) {
      ++result.sounds;
      f.exploded = true;
    }
    const float tb = dt - f.bursttime;
    const libgr::position3_t B = burst_point(f);
    for (const fire_t& g : f.fires) evaluate_group(f, g, P, B, tb, out);
  }
  return result;
}

bool should_restart(const std::vector<firework_t>& show, float t, std::size_t points) {
  if (points != 0) return false;
  if (t < 0.0f) return true;
  for (const firework_t& f : show)
    if (f.launchtime >= t) return false;
  return true;
}

}  // namespace hokuva
