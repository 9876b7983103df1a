#pragma once
// Where a star is and how fast it moves, in double precision, under the
// show model's rule: thrown with v, it is at B + (v - (0, 0, g s / 2)) s d^s
// after s seconds. Further shells that go on from a star start from these.
#include <cmath>

#include "hokuva/script/script_physics.h"
#include "star_patterns.h"

namespace hokuva {

struct star_state_t {
  vec3_t position{}, velocity{};
};

inline star_state_t star_at(const vec3_t& from, const vec3_t& v, double drag, double s) {
  constexpr double g = script_physics::gravity;
  const double D = std::pow(drag, s);
  const double F = s * D;
  const double dF = D * (1.0 + s * std::log(drag));
  star_state_t out;
  for (int i = 0; i < 3; ++i) {
    out.position[i] = from[i] + v[i] * F;
    out.velocity[i] = v[i] * dF;
  }
  out.position[2] -= 0.5 * g * s * F;
  out.velocity[2] -= 0.5 * g * (F + s * dF);
  return out;
}

}  // namespace hokuva
