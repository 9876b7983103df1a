/*
 * Hands the crew plan to the shared safety rules and turns their answers into breaches that carry
 * a place in the script. The audience is converted once, then each cue is taken apart into shots
 * that are tested one by one.
 */
#include "hokuva/crew/safety_plan.h"

#include <algorithm>
#include <set>
#include <tuple>


namespace hokuva {

// The site plays no part: the radius follows from the calibre alone.
double safety_radius_m(const crew_site_t&, double calibre_mm) { return safety_distance_m(calibre_mm); }

// Gives "file:12:5: warning: text"; with an empty file name it starts at the line number.
std::string located_message(const std::string& file, int line, int column, bool warning, const std::string& text) {
  return (file.empty() ? std::string() : file + ":") + std::to_string(line) + ":" + std::to_string(column) + ": " +
         (warning ? "warning: " : "") + text;
}

audience_shape_t audience_of(const crew_site_t& site) {
  audience_shape_t shape;
  for (const crew_point_t& p : site.m_audience_line) shape.points.push_back({p.m_x, p.m_y});
  shape.area = site.m_audience_is_area;
  return shape;
}

std::vector<safety_breach_t> safety_breaches(const crew_plan_t& plan) {
  const audience_shape_t audience = audience_of(plan.m_site);
  std::vector<safety_breach_t> breaches;
  // One breach per script place, position and rule, so a cue with many shots is not reported once
  // per shot.
  std::set<std::tuple<int, int, std::string, safety_rule_t>> seen;
  for (const crew_cue_t& cue : plan.m_cues) {
    if (cue.m_positions.empty()) continue;
    // Listed shot times decide the count; without them m_shots does, with at least one shot.
    const int shots = cue.m_shot_times.empty() ? std::max(cue.m_shots, 1) : static_cast<int>(cue.m_shot_times.size());
    for (int shot = 0; shot < shots; ++shot) {
      // Shots take the positions in turn: with three positions, shot 4 fires from index 1.
      const std::string& name = cue.m_positions[shot % cue.m_positions.size()];
      auto it = std::find_if(plan.m_positions.begin(), plan.m_positions.end(),
                             [&](const crew_position_t& p) { return p.m_name == name; });
      if (it == plan.m_positions.end()) continue;
      safety_shot_t s;
      s.effect = cue.m_effect;
      s.position = name;
      s.calibre_mm = cue.m_calibre_mm;
      s.mortar = {it->m_at.m_x, it->m_at.m_y};
      // Without a known burst point the shot counts as vertical, bursting right above its mortar.
      s.burst = cue.m_burst ? ground_point_t{cue.m_burst->m_x, cue.m_burst->m_y} : s.mortar;
      s.angle_deg = cue.m_burst ? cue.m_angle_deg : 0.0;
      for (audience_breach_t& b : shot_breaches(audience, s)) {
        const auto key = std::make_tuple(cue.m_line, cue.m_column, name, b.rule);
        if (!seen.insert(key).second) continue;
        // Built before the next statement moves b.text away.
        std::string located = located_message(plan.m_show.m_script, cue.m_line, cue.m_column, true, b.text);
        breaches.push_back({cue.m_line, cue.m_column, cue.m_effect, name, cue.m_calibre_mm, b.distance_m, b.needed_m,
                            b.rule, std::move(b.text), std::move(located)});
      }
    }
  }
  return breaches;
}

}  // namespace hokuva
