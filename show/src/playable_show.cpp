/*
 * Plays from a fixed list of fireworks: reset derives the evaluator state, the capacity and the
 * burst list from the list as it stands at that call, while rearm only clears the launch flags.
 * The walks over sounds and launches read the list directly. merged_bounds joins the extents of
 * two shows into one.
 */
#include "hokuva/show/playable_show.h"

#include <algorithm>

#include "hokuva/show/frame_bound.h"
#include "hokuva/show/show_physics.h"

namespace hokuva {

playable_show_t::~playable_show_t() = default;

void playable_show_t::looks(float, std::size_t points, std::vector<point_look_t>& out) { out.assign(points, {}); }

void fixed_show_t::reset() {
  m_evaluator.reset(m_show);
  m_capacity = frame_bound(m_show);
  m_bursts = show_bursts(m_show);
}

void fixed_show_t::rearm() {
  for (firework_t& f : m_show) {
    f.exploded = false;
    f.launched = false;
  }
}

void fixed_show_t::skip_sounds_before(float t) {
  for (firework_t& f : m_show) hokuva::skip_sounds_before(f, t);
}

// Visits go firework by firework, not in time order, and both ends of the range count. With
// launchtime 1 and bursttime 2, the range 0 to 3 gives 1 and then 3.
void fixed_show_t::for_each_sound(float from, float to,
                                  const std::function<void(float t, const libgr::position3_t& at)>& visit) {
  for (const firework_t& f : m_show) {
    if (f.launchtime >= from && f.launchtime <= to) visit(f.launchtime, f.position);
    const float burst = f.launchtime + f.bursttime;
    if (burst >= from && burst <= to) visit(burst, shell_in_flight(f, f.bursttime));
  }
}

void fixed_show_t::for_each_launch(const std::function<void(float launch, float burst)>& visit) const {
  // A negative burst time counts as zero: launch 2 with bursttime -1 is visited as (2, 2).
  for (const firework_t& f : m_show) visit(f.launchtime, f.launchtime + (f.bursttime > 0.0f ? f.bursttime : 0.0f));
}

namespace {

libgr::box3_t box_union(const libgr::box3_t& a, const libgr::box3_t& b) {
  return {{std::min(a.p0.x, b.p0.x), std::min(a.p0.y, b.p0.y), std::min(a.p0.z, b.p0.z)},
          {std::max(a.p1.x, b.p1.x), std::max(a.p1.y, b.p1.y), std::max(a.p1.z, b.p1.z)}};
}

}  // namespace

show_bounds_t merged_bounds(const show_bounds_t& a, const show_bounds_t& b) {
  show_bounds_t out = a.any ? a : b;
  // Taken before the early return, so a show without bounds still has its ground counted.
  out.ground = std::min(a.ground, b.ground);
  if (!a.any || !b.any) return out;
  out.box = box_union(a.box, b.box);
  out.begin = std::min(a.begin, b.begin);
  out.end = std::max(a.end, b.end);
  out.endless = a.endless || b.endless;
  out.any_bursts = a.any_bursts || b.any_bursts;
  out.bursts = !a.any_bursts ? b.bursts : !b.any_bursts ? a.bursts : box_union(a.bursts, b.bursts);
  return out;
}

}  // namespace hokuva
