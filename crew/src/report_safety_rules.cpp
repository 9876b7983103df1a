// The report's safety answers, all asked here, from the rules every program
// shares (hokuva/script/site_safety.h): which cues come too close to the audience,
// the rule's words, and where each shell's stars and casings come down
// (under its burst point, which a tilted mortar moves away from the position).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report_canvas.h"

namespace hokuva {

std::vector<fallout_zone_t> fallout_zones(const crew_plan_t& plan) {
  std::vector<fallout_zone_t> zones;
  for (const crew_cue_t& cue : plan.m_cues) {
    if (cue.m_calibre_mm <= 0) continue;
    for (const std::string& name : cue.m_positions) {
      auto it = std::find_if(plan.m_positions.begin(), plan.m_positions.end(),
                             [&](const crew_position_t& p) { return p.m_name == name; });
      if (it == plan.m_positions.end()) continue;
      fallout_zone_t zone;
      // Under the burst, where the mortar's angle and azimuth carry it (the
      // compiler's point for a one-shot cue), else over the position.
      zone.m_centre = cue.m_burst && cue.m_positions.size() == 1 ? *cue.m_burst : it->m_at;
      zone.m_radius_m = fallout_radius_m(cue.m_calibre_mm);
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
  std::snprintf(text, sizeof text, "%.2f m per mm, %.2f m for ground items; fallout %.2f m per mm",
                safety_metres_per_mm, ground_item_distance_m, fallout_metres_per_mm);
  data.m_rule_text = text;
}

}  // namespace hokuva
