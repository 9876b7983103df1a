#include "show_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hokuva/music/beat_cache.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_path.h"
#include "hokuva/show/show_physics.h"
#include "libgr/constants.h"

namespace hokuva_render {

namespace {

// Seconds after the burst until a group's last layer goes out; layers
// without colour ramps never go out, so they count as `endless`.
double group_lifetime(const hokuva::fire_t& group, double endless) {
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

// What a script gives a render beyond its shells.
void fill_source(const hokuva::compiled_script_t& script, show_source_t& source) {
  source = {};
  source.script = true;
  source.music = script.music;
  source.music_start = script.music_start;
  source.read = script.included;
  source.read.push_back(hokuva::beats_path_for(script.source));
  if (script.site.camera.given) {
    source.eye = script.site.camera.eye;
    source.target = script.site.camera.target;
  }
  if (!script.site.audience.empty() && !script.site.camera.given) source.audience_eye = script.site.camera.eye;
  source.site.water = script.site.water;
  source.site.shore = script.site.shore;
  source.site.facing = script.site.shore_facing;
  source.site.water_width = script.site.water_width;
  if (script.site.wind) {
    source.site.wind_x = script.site.wind->x;
    source.site.wind_y = script.site.wind->y;
  }
  source.timecode_fps = script.firing.fps;
  source.lead_in = script.firing.lead_in;
}

}  // namespace

bool load_show(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason,
               show_source_t* source) {
  show.clear();
  reason.clear();
  if (const hokuva::built_in_show_t* built_in = hokuva::built_in_show_unless_file(name)) {
    built_in->build(show);
  } else if (hokuva::is_show_script(name)) {
    hokuva::compiled_script_t script;
    if (!hokuva::compile_script_file(name, script)) return false;
    show = hokuva::make_show(script);
    if (source) fill_source(script, *source);
  } else {
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
      reason = "is a folder, not a show file";
      return false;
    }
    errno = 0;
    if (!std::ifstream(name, std::ios::binary).is_open()) {
      const int error = errno;
      reason = error ? std::string("cannot be read: ") + std::strerror(error) : "cannot be read";
      if (error == ENOENT) reason += " (nor is it a built-in show: " + hokuva::built_in_show_names() + ")";
      return false;
    }
    if (!hokuva::load(name.c_str(), show)) {
      reason = "is not a show file (it ends before the last record its counts announce)";
      return false;
    }
  }
  hokuva::raise_for_playing(show);
  return true;
}

bool loaded_show_t::empty() const { return shells ? shells->empty() : shots == 0; }

bool load_show(const std::string& name, loaded_show_t& show, std::string& reason, show_source_t* source) {
  show = {};
  reason.clear();
  if (!hokuva::find_built_in_show(name) && hokuva::is_show_script(name)) {
    hokuva::compiled_script_t script;
    if (!hokuva::compile_script_file(name, script)) return false;
    if (source) fill_source(script, *source);
    show.script = true;
    show.shots = script.shells.size();
    show.play = std::make_unique<hokuva::recipe_player_t>(std::move(script.shells));
    return true;
  }
  show.shells = std::make_unique<std::vector<hokuva::firework_t>>();
  if (!load_show(name, *show.shells, reason, source)) return false;
  show.play = std::make_unique<hokuva::fixed_show_t>(*show.shells);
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
