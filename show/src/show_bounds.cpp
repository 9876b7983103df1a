#include "hokuva/show/show_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hokuva/show/show_physics.h"

namespace hokuva {

namespace {

struct vec_t {
  double x, y, z;
};

// A growing box; empty until the first finite point.
struct extent_t {
  bool any = false;
  vec_t lo{}, hi{};

  void add(const vec_t& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    if (!any) {
      lo = hi = p;
      any = true;
      return;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  void add(const extent_t& e) {
    if (!e.any) return;
    add(e.lo);
    add(e.hi);
  }
  // Every sum of a point of this box and a point of the other.
  extent_t plus(const extent_t& e) const {
    extent_t sum;
    if (!any || !e.any) return sum;
    sum.add(vec_t{lo.x + e.lo.x, lo.y + e.lo.y, lo.z + e.lo.z});
    sum.add(vec_t{hi.x + e.hi.x, hi.y + e.hi.y, hi.z + e.hi.z});
    return sum;
  }
};

vec_t vec(const libgr::position3_t& p) { return {p.x, p.y, p.z}; }
vec_t vec(const libgr::direction3_t& d) { return {d.x, d.y, d.z}; }

// The damping rule's displacement after local time u: (v + (0, 0, -4.9 u)) u drag^u.
vec_t displacement(const vec_t& v, double drag, double u) {
  const double f = std::pow(drag, u) * u;
  return {v.x * f, v.y * f, (v.z - 4.9 * u) * f};
}

// The displacements over local times [u0, u1]: the ends and every turning
// point inside. x and y follow u drag^u, whose derivative vanishes at
// u = -1/ln(drag); z follows (vz u - 4.9 u^2) drag^u, whose derivative
// vanishes where -4.9 L u^2 + (vz L - 9.8) u + vz = 0 with L = ln(drag).
extent_t displacements(const vec_t& v, double drag, double u0, double u1) {
  extent_t e;
  if (!(u0 <= u1)) return e;
  e.add(displacement(v, drag, u0));
  if (u0 == u1) return e;
  e.add(displacement(v, drag, u1));
  if (!(drag > 0.0)) return e;
  const double L = std::log(drag);
  auto inside = [&](double u) {
    if (std::isfinite(u) && u > u0 && u < u1) e.add(displacement(v, drag, u));
  };
  if (L != 0.0) inside(-1.0 / L);
  const double a = -4.9 * L, b = v.z * L - 9.8, c = v.z;
  if (a == 0.0) {
    inside(-c / b);
  } else {
    const double disc = b * b - 4.0 * a * c;
    if (disc >= 0.0) {
      const double root = std::sqrt(disc);
      inside((-b + root) / (2.0 * a));
      inside((-b - root) / (2.0 * a));
    }
  }
  return e;
}

extent_t path(const vec_t& start, const vec_t& v, double drag, double u0, double u1) {
  extent_t at;
  at.add(start);
  return at.plus(displacements(v, drag, u0, u1));
}

// A layer is drawn while its local time u is at most some prefix sum of its
// ramp durations; none when no prefix reaches 0.
double visible_length(const std::vector<film_t>& films) {
  double sum = 0.0, best = -1.0;
  for (const film_t& r : films) {
    sum += r.duration;
    best = std::max(best, sum);
  }
  return best;
}

}  // namespace

libgr::position3_t box_centre(const libgr::box3_t& box) {
  return {(box.p0.x + box.p1.x) * 0.5f, (box.p0.y + box.p1.y) * 0.5f, (box.p0.z + box.p1.z) * 0.5f};
}

show_bounds_t compute_show_bounds(const std::vector<firework_t>& show) {
  extent_t all, bursts;
  double begin = std::numeric_limits<double>::infinity();
  double end = -std::numeric_limits<double>::infinity();
  // Shell markers, bounded once the rest of the show's end is known.
  struct marker_t {
    vec_t start, v;
    double drag, from, burst_at;
  };
  std::vector<marker_t> markers;

  for (const firework_t& f : show) {
    const vec_t start = vec(f.position), velocity = vec(f.velocity);
    const double T = f.bursttime;
    const double launch = f.launchtime;
    // The burst comes once the flight time passes the burst time.
    const double burst_at = launch + std::max(T, 0.0);
    begin = std::min(begin, launch);
    end = std::max(end, burst_at);
    if (T > 0.0) all.add(path(start, velocity, f.drag, 0.0, T));
    const vec_t d = displacement(velocity, f.drag, T);
    const vec_t B{start.x + d.x, start.y + d.y, start.z + d.z};

    for (const fire_t& g : f.fires) {
      const vec_t v{g.speed * static_cast<double>(g.direction.x), g.speed * static_cast<double>(g.direction.y),
                    g.speed * static_cast<double>(g.direction.z)};
      double prev = 1.0;
      // The running sum of the delays due: one value while the spark delays
      // are positive and never shrink (every due set is then a prefix),
      // otherwise only an interval is known.
      double acc_lo = 0.0, acc_hi = 0.0, last_delay = 0.0;
      bool in_order = true;
      // Sparks of a group mostly share drag and ramps: reuse their own path.
      double memo_drag = std::numeric_limits<double>::quiet_NaN(), memo_length = 0.0;
      extent_t memo;
      for (const powder_t& p : g.powders) {
        if (p.delay == 0.0f) {
          if (p.films.empty()) {
            markers.push_back({start, velocity, f.drag, std::max(T, 0.0), burst_at});
            break;
          }
          prev = p.drag;
          const double length = visible_length(p.films);
          if (length < 0.0) continue;
          all.add(path(B, v, p.drag, 0.0, length));
          bursts.add(path(B, v, p.drag, 0.0, std::min(length, burst_spread_time)));
          end = std::max(end, burst_at + length);
          continue;
        }
        const double delay = p.delay;
        if (in_order && delay > 0.0 && delay >= last_delay) {
          acc_lo = acc_hi = acc_hi + delay;
        } else {
          in_order = false;
          acc_lo += std::min(delay, 0.0);
          acc_hi += std::max(delay, 0.0);
        }
        last_delay = delay;
        const double length = visible_length(p.films);
        if (length < 0.0) continue;
        // Where the spark starts: on the path of the latest body layer.
        const extent_t starts = path(B, v, prev, acc_lo, acc_hi);
        if (!(p.drag == memo_drag && length == memo_length)) {
          memo = displacements(v, p.drag, 0.0, length);
          memo_drag = p.drag;
          memo_length = length;
        }
        all.add(starts.plus(memo));
        // The sparks due while the burst opens, as far as they get by then.
        if (acc_lo < burst_spread_time)
          bursts.add(path(B, v, prev, acc_lo, std::min(acc_hi, burst_spread_time))
                         .plus(displacements(v, p.drag, 0.0, std::min(length, burst_spread_time - acc_lo))));
        end = std::max(end, burst_at + std::max(acc_hi, 0.0) + length);
      }
    }
  }

  show_bounds_t bounds;
  for (const marker_t& m : markers) {
    // A marker burns for good: its path is bounded by a horizon 10 s after
    // its burst or the end of the rest of the show, whichever is later.
    const double horizon = std::max(end, m.burst_at + 10.0);
    all.add(path(m.start, m.v, m.drag, m.from, m.from + (horizon - m.burst_at)));
    bounds.endless = true;
  }
  if (!all.any) return bounds;
  bounds.any = true;
  bounds.ground = ground_height(show);
  if (bursts.any && bursts.hi.z >= bounds.ground) {
    bounds.any_bursts = true;
    bounds.bursts = {{static_cast<float>(bursts.lo.x), static_cast<float>(bursts.lo.y),
                      static_cast<float>(std::max(bursts.lo.z, static_cast<double>(bounds.ground)))},
                     {static_cast<float>(bursts.hi.x), static_cast<float>(bursts.hi.y), static_cast<float>(bursts.hi.z)}};
  }
  bounds.box = {{static_cast<float>(all.lo.x), static_cast<float>(all.lo.y), static_cast<float>(all.lo.z)},
                {static_cast<float>(all.hi.x), static_cast<float>(all.hi.y), static_cast<float>(all.hi.z)}};
  bounds.begin = static_cast<float>(begin);
  bounds.end = static_cast<float>(end);
  return bounds;
}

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

float ground_height(const std::vector<firework_t>& show) {
  if (show.empty()) return launch_raise;
  float lowest = show.front().position.z;
  for (const firework_t& f : show) lowest = std::min(lowest, f.position.z);
  return lowest;
}

}  // namespace hokuva
