/*
 * Finds the cues whose positions lie too near the audience. For each distinct position a cue
 * names, safety_breaches compares the distance to the audience line with a radius that grows with
 * the cue's calibre, and records the pairs that fall short.
 */
#include "hokuva/safety_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hokuva {

namespace {
// Projects p onto the line through a and b and clamps t to the segment's ends. With a (0,0), b
// (10,0) and p (13,4), t is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5. When a equals
// b, t stays 0 and the distance to a results.
double distance_to_segment(const crew_point_t& p, const crew_point_t& a, const crew_point_t& b) {
  const double dx = b.m_x - a.m_x, dy = b.m_y - a.m_y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.m_x - a.m_x) * dx + (p.m_y - a.m_y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.m_x - (a.m_x + t * dx), p.m_y - (a.m_y + t * dy));
}
}  // namespace

double safety_radius_m(const crew_site_t& site, double calibre_mm) {
  // Scaling would give a radius of zero or less here, so the site's fixed ground radius applies.
  if (calibre_mm <= 0) return site.m_ground_radius_m;
  return calibre_mm * site.m_metres_per_mm;
}

double distance_to_line(const crew_point_t& p, const std::vector<crew_point_t>& line) {
  // With no audience line the distance is the largest double, so no ordinary radius exceeds it.
  if (line.empty()) return std::numeric_limits<double>::max();
  if (line.size() == 1) return std::hypot(p.m_x - line[0].m_x, p.m_y - line[0].m_y);
  double best = std::numeric_limits<double>::max();
  for (size_t i = 1; i < line.size(); ++i) best = std::min(best, distance_to_segment(p, line[i - 1], line[i]));
  return best;
}

std::vector<safety_breach_t> safety_breaches(const crew_plan_t& plan) {
  std::vector<safety_breach_t> breaches;
  for (const crew_cue_t& cue : plan.m_cues) {
    std::vector<std::string> seen;
    for (const std::string& name : cue.m_positions) {
      // A position named twice in one cue is reported once.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      auto it = std::find_if(plan.m_positions.begin(), plan.m_positions.end(),
                             [&](const crew_position_t& p) { return p.m_name == name; });
      if (it == plan.m_positions.end()) continue;
      const double distance = distance_to_line(it->m_at, plan.m_site.m_audience_line);
      const double radius = safety_radius_m(plan.m_site, cue.m_calibre_mm);
      // The comparison is strict: a position exactly at the radius is no breach.
      if (distance < radius)
        breaches.push_back({cue.m_line, cue.m_effect, name, cue.m_calibre_mm, distance, radius});
    }
  }
  return breaches;
}

}  // namespace hokuva
