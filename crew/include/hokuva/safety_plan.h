#pragma once
// The distance rule: every mortar or ground item keeps its calibre's safety
// radius from the audience line.
#include <string>
#include <vector>

#include "hokuva/crew_plan.h"

namespace hokuva {

struct safety_breach_t {
  int m_line = 0;
  std::string m_effect;
  std::string m_position;
  double m_calibre_mm = 0;
  double m_distance_m = 0;
  double m_radius_m = 0;
};

// Shortest distance from p to the polyline; a huge value when it is empty.
double distance_to_line(const crew_point_t& p, const std::vector<crew_point_t>& line);

// Each cue and position of it closer to the audience line than its radius,
// in the order of the cues. Positions that are not on the site are skipped.
std::vector<safety_breach_t> safety_breaches(const crew_plan_t& plan);

}  // namespace hokuva
