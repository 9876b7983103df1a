/*
 * Copies a compiled script into the crew plan: show details, positions, site, cues and warnings.
 * Most values pass through unchanged or as int. The show's duration is worked out here instead, as
 * the latest of the music's end, the shells' ends and the cues' effect times.
 */
#include "hokuva/crew/script_plan.h"

#include <algorithm>
#include <filesystem>

#include "hokuva_media/soundtrack.h"

namespace hokuva {

namespace {
// The show time the music ends at; 0 when there is none or its length is
// unknown. A missing file has been named by the compiler already.
double music_end(const compiled_script_t& script) {
  // With an error code the file test returns false on failure instead of throwing.
  std::error_code ignored;
  if (script.music.empty() || !std::filesystem::is_regular_file(script.music, ignored)) return 0.0;
  hokuva_media::soundtrack_t music;
  if (!music.open(script.music)) return 0.0;
  // Music that starts at 10 s and lasts 180 s ends at 190 s of show time.
  return script.music_start + music.duration();
}
}  // namespace

crew_plan_t plan_from_script(const compiled_script_t& script, double fps) {
  crew_plan_t plan;
  plan.m_show.m_title = script.title;
  plan.m_show.m_venue = script.venue;
  plan.m_show.m_date = script.date;
  plan.m_show.m_designer = script.designer;
  plan.m_show.m_music_path = script.music;
  plan.m_show.m_music_start_s = script.music_start;
  // A positive fps from the caller wins; zero or less means the script's own rate.
  plan.m_show.m_fps = fps > 0 ? fps : script.firing.fps;
  plan.m_show.m_lead_in_s = script.firing.lead_in;
  plan.m_show.m_resolution_s = script.firing.resolution;
  plan.m_show.m_script = script.source;
  plan.m_show.m_system = script.firing.system;
  // From the recipes' timing (the plan never makes a star), and on to the
  // end of the music: the crew's soundtrack and paperwork never cut it.
  plan.m_show.m_duration_s = music_end(script);
  // The duration can only grow from here: music to 190 s and a shell ending at 195 s give 195.
  for (const shell_recipe_t& shell : script.shells)
    plan.m_show.m_duration_s = std::max(plan.m_show.m_duration_s, shell.end);
  for (const site_position_t& p : script.site.positions) {
    crew_position_t position;
    position.m_name = p.name;
    position.m_at = {p.at.x, p.at.y};
    // The script has one pin count per position, so its modules all get the same size.
    for (unsigned number : p.modules)
      position.m_modules.push_back({static_cast<int>(number), static_cast<int>(p.pins)});
    position.m_module_size = static_cast<int>(p.pins);
    position.m_line = static_cast<int>(p.line);
    position.m_column = static_cast<int>(p.column);
    plan.m_positions.push_back(position);
  }
  for (const libgr::position2_t& a : script.site.audience) plan.m_site.m_audience_line.push_back({a.x, a.y});
  plan.m_site.m_audience_is_area = script.site.audience_is_area;
  // The flag tells a script without wind from one that gives a wind of zero; the safety page words
  // the two differently.
  if (script.site.wind) {
    plan.m_site.m_has_wind = true;
    plan.m_site.m_wind = {script.site.wind->x, script.site.wind->y};
  }
  for (const script_cue_t& shot : script.cues) {
    crew_cue_t cue;
    cue.m_line = static_cast<int>(shot.line);
    cue.m_cue = static_cast<int>(shot.cue);
    cue.m_column = static_cast<int>(shot.column);
    // Set for each cue, so safety_breaches works with this point and the cue's angle instead of
    // assuming a vertical shot.
    cue.m_burst = crew_point_t{shot.burst.x, shot.burst.y};
    cue.m_effect = shot.effect;
    cue.m_calibre_mm = shot.caliber;
    cue.m_effect_time = shot.effect_time;
    cue.m_prefire = shot.prefire;
    // Exactly one position per cue; fallout_zones uses the burst point only under that condition.
    cue.m_positions = {shot.position};
    cue.m_quantity = static_cast<int>(shot.quantity);
    cue.m_angle_deg = shot.angle;
    cue.m_azimuth_deg = shot.azimuth;
    cue.m_module = shot.module;
    cue.m_pin = shot.pin;
    cue.m_colours = shot.colours;
    cue.m_note = shot.note;
    const product_t& p = shot.product;
    // Filled by position, so the order here has to follow the order of the members in the target
    // type.
    cue.m_product = {p.part_number, p.maker, p.name, p.description, p.duration, p.net_explosive,
                     p.hazard, p.price, static_cast<int>(p.shots)};
    plan.m_cues.push_back(cue);
    // Covers a cue whose effect comes later than the end of every shell.
    plan.m_show.m_duration_s = std::max(plan.m_show.m_duration_s, shot.effect_time);
  }
  // Also filled by position: the column goes last, after the message.
  for (const script_diagnostic_t& w : script.warnings)
    plan.m_warnings.push_back({w.file, static_cast<int>(w.line), w.message, static_cast<int>(w.column)});
  return plan;
}

}  // namespace hokuva
