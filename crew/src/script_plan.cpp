#include "hokuva/script_plan.h"

#include <algorithm>


namespace hokuva {

crew_plan_t plan_from_script(const compiled_script_t& script, double fps) {
  crew_plan_t plan;
  plan.m_show.m_title = script.title;
  plan.m_show.m_music_path = script.music;
  plan.m_show.m_fps = fps > 0 ? fps : script.firing.fps;
  plan.m_show.m_lead_in_s = script.firing.lead_in;
  plan.m_show.m_resolution_s = script.firing.resolution;
  // From the recipes' timing: the plan never makes a star.
  plan.m_show.m_duration_s = 0.0;
  for (const shell_recipe_t& shell : script.shells)
    plan.m_show.m_duration_s = std::max(plan.m_show.m_duration_s, shell.end);
  for (const site_position_t& p : script.site.positions) {
    crew_position_t position;
    position.m_name = p.name;
    position.m_at = {p.at.x, p.at.y};
    for (unsigned number : p.modules)
      position.m_modules.push_back({static_cast<int>(number), static_cast<int>(p.pins)});
    position.m_module_size = static_cast<int>(p.pins);
    plan.m_positions.push_back(position);
  }
  for (const libgr::position2_t& a : script.site.audience) plan.m_site.m_audience_line.push_back({a.x, a.y});
  for (const script_cue_t& shot : script.cues) {
    crew_cue_t cue;
    cue.m_line = static_cast<int>(shot.line);
    cue.m_effect = shot.effect;
    cue.m_calibre_mm = shot.caliber;
    cue.m_effect_time = shot.effect_time;
    cue.m_prefire = shot.prefire;
    cue.m_positions = {shot.position};
    cue.m_quantity = static_cast<int>(shot.quantity);
    cue.m_angle_deg = shot.angle;
    cue.m_azimuth_deg = shot.azimuth;
    cue.m_module = shot.module;
    cue.m_pin = shot.pin;
    plan.m_cues.push_back(cue);
    plan.m_show.m_duration_s = std::max(plan.m_show.m_duration_s, shot.effect_time);
  }
  for (const script_diagnostic_t& w : script.warnings)
    plan.m_warnings.push_back({w.file, static_cast<int>(w.line), w.message});
  return plan;
}

}  // namespace hokuva
