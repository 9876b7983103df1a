#include "star_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hokuva {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180.0;

vec3_t cross(const vec3_t& a, const vec3_t& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The length must not be zero; basis and side_directions choose their vectors to keep it so.
vec3_t normalised(const vec3_t& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / l, v[1] / l, v[2] / l};
}

// Two unit vectors that make a right-handed frame with the unit vector n.
void basis(const vec3_t& n, vec3_t& u, vec3_t& w) {
  // The helper must not be nearly parallel to n, or the cross product would shrink towards zero.
  // Below 0.9 the z axis is far enough away, above it the x axis is.
  const vec3_t helper = std::fabs(n[2]) < 0.9 ? vec3_t{0, 0, 1} : vec3_t{1, 0, 0};
  u = normalised(cross(helper, n));
  w = cross(n, u);
}

// The direction at angle `off` from the unit vector d, turned `around`
// about it.
vec3_t turned(const vec3_t& d, double off, double around) {
  vec3_t u, w;
  basis(d, u, w);
  const double s = std::sin(off), c = std::cos(off);
  const double a = std::cos(around), b = std::sin(around);
  return normalised({c * d[0] + s * (a * u[0] + b * w[0]), c * d[1] + s * (a * u[1] + b * w[1]),
                     c * d[2] + s * (a * u[2] + b * w[2])});
}

// Golden-angle spiral from height `top` down to `bottom`, evenly spread.
std::vector<vec3_t> spiral(unsigned n, double top, double bottom, double phase) {
  std::vector<vec3_t> out;
  const double golden = pi * (3.0 - std::sqrt(5.0));
  for (unsigned i = 0; i < n; ++i) {
    // Equal steps in height cut a sphere into bands of equal area, which makes the spread even.
    // The half step keeps stars off the ends: four from 1 to -1 sit at 0.75, 0.25, -0.25 and
    // -0.75.
    const double z = top - (top - bottom) * (i + 0.5) / n;
    // Rounding could push 1 - z * z just below zero, and the root would then be NaN.
    const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
    const double a = phase + golden * i;
    out.push_back({r * std::cos(a), r * std::sin(a), z});
  }
  return out;
}

}  // namespace

std::vector<vec3_t> star_directions(const star_group_def_t& group, unsigned n,
                                    const pattern_frame_t& frame, script_random_t& random) {
  std::vector<vec3_t> out;
  const double phase = 2.0 * pi * random.uniform();
  switch (group.pattern) {
    case star_pattern_t::sphere:
      out = spiral(n, 1.0, -1.0, phase);
      break;
    case star_pattern_t::half_sphere:
      out = spiral(n, 1.0, 0.0, phase);
      break;
    case star_pattern_t::ring: {
      // Tilt 0: the ring stands upright facing along its azimuth (0: the
      // south side sees it face on); 90: it lies flat.
      const double t = frame.tilt * degree, z = frame.azimuth * degree;
      const vec3_t normal{-std::sin(z) * std::cos(t), -std::cos(z) * std::cos(t), std::sin(t)};
      const vec3_t u{std::cos(z), -std::sin(z), 0.0};
      const vec3_t w = cross(normal, u);
      for (unsigned i = 0; i < n; ++i) {
        const double a = phase + 2.0 * pi * i / n;
        out.push_back(normalised({std::cos(a) * u[0] + std::sin(a) * w[0],
                                  std::cos(a) * u[1] + std::sin(a) * w[1],
                                  std::cos(a) * u[2] + std::sin(a) * w[2]}));
      }
      break;
    }
    case star_pattern_t::arms: {
      const unsigned arms = group.arms ? group.arms : 6;
      const std::vector<vec3_t> heads = spiral(arms, 1.0, -0.2, phase);
      for (unsigned i = 0; i < n; ++i) out.push_back(heads[i % arms]);
      break;
    }
    case star_pattern_t::cone: {
      const double c = std::cos(group.cone_angle * degree);
      for (unsigned i = 0; i < n; ++i) {
        // Even over the cap's solid angle: the cosine is uniform.
        const double off = std::acos(1.0 - (1.0 - c) * random.uniform());
        out.push_back(turned(frame.axis, off, 2.0 * pi * random.uniform()));
      }
      break;
    }
    case star_pattern_t::single:
      out.assign(n, frame.axis);
      break;
  }
  // The turn about the star's direction is drawn before its angle off it, in
  // two statements: the order of a call's arguments is the compiler's own.
  if (group.jitter > 0.0f)
    for (vec3_t& d : out) {
      const double around = 2.0 * pi * random.uniform();
      const double off = group.jitter * degree * random.uniform();
      d = turned(d, off, around);
    }
  return out;
}

std::vector<vec3_t> side_directions(const vec3_t& heading, unsigned n, script_random_t& random) {
  // A level first side: across the heading and the vertical.
  vec3_t u = cross(heading, {0, 0, 1});
  // A vertical heading has no level cross product to normalise, so the x axis stands in.
  if (std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) < 1e-6) u = {1, 0, 0};
  u = normalised(u);
  const vec3_t w = cross(heading, u);
  // Four sides take no draw, and phase 0 puts the first along the level u; other counts use up one
  // draw.
  const double phase = (n == 4) ? 0.0 : 2.0 * pi * random.uniform();
  std::vector<vec3_t> out;
  for (unsigned i = 0; i < n; ++i) {
    const double a = phase + 2.0 * pi * i / n;
    out.push_back({std::cos(a) * u[0] + std::sin(a) * w[0], std::cos(a) * u[1] + std::sin(a) * w[1],
                   std::cos(a) * u[2] + std::sin(a) * w[2]});
  }
  return out;
}

}  // namespace hokuva
