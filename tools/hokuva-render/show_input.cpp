#include "show_input.h"

#include <algorithm>
#include <cmath>

#include "hokuva/music/beat_cache.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/script/script.h"
#include "hokuva/script/site_settings_of.h"
#include "hokuva/show/show_physics.h"
#include "libgr/constants.h"

namespace hokuva_render {

namespace {

// Seconds after the burst until a group's last layer goes out; layers
// without colour ramps never go out, so they count as `endless`.
double group_lifetime(const hokuva::fire_t& group, double endless) {
  // A delayed layer is timed from the sum of the delays so far, an undelayed one from the burst
  // itself. Layers with delay 0.5 and 1.0 s of films, then delay 0.25 and 2.0 s of films, end at
  // 1.5 and 2.75, so the group gives 2.75.
  double delays = 0.0, longest = 0.0;
  for (const hokuva::powder_t& p : group.powders) {
    if (p.delay == 0.0f && p.films.empty()) return endless;
    double films = 0.0;
    for (const hokuva::film_t& r : p.films) films += r.duration;
    // A spark layer starts at most after every delay before it and its own.
    if (p.delay != 0.0f) delays += p.delay;
    longest = std::max(longest, (p.delay != 0.0f ? delays : 0.0) + films);
  }
  return longest;
}

}  // namespace

show_source_t source_of(const hokuva::opened_show_t& show) {
  show_source_t source;
  if (!show.is_script) return source;
  const hokuva::compiled_script_t& script = show.script;
  source.script = true;
  source.music = script.music;
  source.music_start = script.music_start;
  source.read = script.included;
  source.read.push_back(hokuva::beats_path_for(script.source));
  source.eye = show.camera_eye();
  source.target = show.camera_target();
  source.audience_eye = show.audience_eye();
  source.site = hokuva::site_settings_of(script.site);
  source.timecode_fps = script.firing.fps;
  source.lead_in = script.firing.lead_in;
  return source;
}

bool load_show(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason,
               show_source_t* source) {
  show.clear();
  hokuva::opened_show_t opened;
  if (!hokuva::open_show(name, opened, reason)) return false;
  if (source) *source = source_of(opened);
  if (opened.shells)
    show = std::move(*opened.shells);
  else
    opened.play->for_each_shell([&](const hokuva::firework_t& f) { show.push_back(f); });
  return true;
}

double last_visible_time(hokuva::playable_show_t& show, double from, int fps) {
  // An upper bound from the records, then frame by frame back to the last
  // frame that shows a point.
  double bound = from;
  show.for_each_shell([&](const hokuva::firework_t& f) {
    const double burst = static_cast<double>(f.launchtime) + f.bursttime;
    double end = burst;
    for (const hokuva::fire_t& g : f.fires) end = std::max(end, burst + group_lifetime(g, 10.0));
    bound = std::max(bound, end);
  });
  // Beyond any render's frame limit: the plan refuses it without this search.
  if (!((bound - from) * fps <= 1e7)) return bound;
  // The points do not depend on the launch and burst flags it leaves.
  std::vector<hokuva::primitive_t> points;
  for (long i = static_cast<long>(std::ceil((bound - from) * fps)) + 1; i > 0; --i) {
    const double t = from + static_cast<double>(i) / fps;
    show.evaluate(static_cast<float>(t), points);
    if (!points.empty()) return t;
  }
  return from;
}

double last_visible_time(const std::vector<hokuva::firework_t>& show, double from, int fps) {
  std::vector<hokuva::firework_t> copy = show;
  hokuva::fixed_show_t fixed(copy);
  return last_visible_time(fixed, from, fps);
}

std::vector<double> sound_times(const hokuva::playable_show_t& show) {
  std::vector<double> times;
  show.for_each_shell([&](const hokuva::firework_t& f) {
    times.push_back(f.launchtime);
    times.push_back(static_cast<double>(f.launchtime) + f.bursttime);
  });
  std::stable_sort(times.begin(), times.end());
  return times;
}

std::vector<double> sound_times(const std::vector<hokuva::firework_t>& show) {
  std::vector<hokuva::firework_t> copy = show;
  return sound_times(hokuva::fixed_show_t(copy));
}

}  // namespace hokuva_render
