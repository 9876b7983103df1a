// The report's safety answers, all asked here: which cues come too close
// to the audience, the rule's words, and where each shell's stars and casing
// come down (under its burst point, which a tilted mortar moves away from
// the position and the wind moves further).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report_canvas.h"

namespace hokuva {

namespace {
// About 100 ft of burst height and 45 ft of burst diameter per inch of calibre.
constexpr double k_height_per_mm = 1.2;
constexpr double k_radius_per_mm = 0.27;
// Burnt-out stars and casings sink at a few metres a second.
constexpr double k_fall_speed = 5.0;
}  // namespace

std::vector<fallout_zone_t> fallout_zones(const crew_plan_t& plan) {
  std::vector<fallout_zone_t> zones;
  for (const crew_cue_t& cue : plan.m_cues) {
    if (cue.m_calibre_mm <= 0) continue;
    const double height = k_height_per_mm * cue.m_calibre_mm;
    const double reach = height * std::tan(cue.m_angle_deg * M_PI / 180);
    const double azimuth = cue.m_azimuth_deg * M_PI / 180;
    const double drift = plan.m_site.m_has_wind ? height / k_fall_speed : 0;
    for (const std::string& name : cue.m_positions) {
      auto it = std::find_if(plan.m_positions.begin(), plan.m_positions.end(),
                             [&](const crew_position_t& p) { return p.m_name == name; });
      if (it == plan.m_positions.end()) continue;
      fallout_zone_t zone;
      // Azimuth is a compass bearing: 0 north (+y), 90 east (+x).
      zone.m_centre = {it->m_at.m_x + reach * std::sin(azimuth) + drift * plan.m_site.m_wind.m_x,
                       it->m_at.m_y + reach * std::cos(azimuth) + drift * plan.m_site.m_wind.m_y};
      zone.m_radius_m = k_radius_per_mm * cue.m_calibre_mm;
      zone.m_calibre_mm = cue.m_calibre_mm;
      const bool seen = std::any_of(zones.begin(), zones.end(), [&](const fallout_zone_t& z) {
        return std::hypot(z.m_centre.m_x - zone.m_centre.m_x, z.m_centre.m_y - zone.m_centre.m_y) < 0.5 &&
               z.m_radius_m == zone.m_radius_m;
      });
      if (!seen) zones.push_back(zone);
    }
  }
  return zones;
}

void answer_safety(report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  data.m_breaches = safety_breaches(plan);
  data.m_fallout = fallout_zones(plan);
  char text[128];
  std::snprintf(text, sizeof text, "%.3f m per mm, %.1f m for ground items", plan.m_site.m_metres_per_mm,
                plan.m_site.m_ground_radius_m);
  data.m_rule_text = text;
}

}  // namespace hokuva
