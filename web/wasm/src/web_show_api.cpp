// The C functions the web page calls for its show: a script compiled here
// from its text and effect files, a show file or a built-in show, evaluated
// at show times, with its bursts, sounds and launches, each result in a
// buffer the page reads from the module's memory.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hokuva/show/built_in_shows.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/script/script.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/playable_show.h"
#include "hokuva/show/show_physics.h"
#include "libutils/error.h"
#include "web_state.h"

using hokuva_web::give;
using hokuva_web::state;
using hokuva_web::state_t;

extern "C" {

// The desktop's environment where the compile reads it (product lists).
EMSCRIPTEN_KEEPALIVE void hokuva_set_environment(const char* name, const char* value) { setenv(name, value, 1); }

EMSCRIPTEN_KEEPALIVE void hokuva_add_time(const char* expression, int kind, double from, double seconds) {
  state().times[{expression, kind, from}] = seconds;
}

// Compiles the script at path (its effect files written beside it in the
// module's files); 1 when it compiled.
EMSCRIPTEN_KEEPALIVE int hokuva_load_script(const char* path) {
  state_t& s = state();
  hokuva::compile_options_t options;
  options.resolve_time = [&s](std::string_view expression, hokuva::time_kind_t kind, double from,
                              double& seconds, std::string& error) {
    const auto found = s.times.find({std::string(expression), static_cast<int>(kind), from});
    if (found == s.times.end()) return error = "no time for '" + std::string(expression) + "'", false;
    seconds = found->second;
    return true;
  };
  options.analyse = nullptr;
  // The desktop told the warnings when it wrote the page; errors go to the console.
  options.report = false;
  std::vector<hokuva::script_diagnostic_t> diagnostics;
  options.diagnostics = &diagnostics;
  hokuva::compiled_script_t script;
  if (!hokuva::compile_script_file(path, script, options)) {
    for (const hokuva::script_diagnostic_t& d : diagnostics)
      if (!d.warning) libutils::report_line(d.text());
    return 0;
  }
  s.show = std::make_unique<hokuva::recipe_player_t>(std::move(script.shells));
  return 1;
}

// Reads the show file at path; 1 when it read whole.
EMSCRIPTEN_KEEPALIVE int hokuva_load_show(const char* path) {
  state_t& s = state();
  s.shells.clear();
  if (!hokuva::load(path, s.shells)) return 0;
  hokuva::raise_for_playing(s.shells);
  s.show = std::make_unique<hokuva::fixed_show_t>(s.shells);
  return 1;
}

// Builds the built-in show of that name; 1 when there is one.
EMSCRIPTEN_KEEPALIVE int hokuva_load_built_in(const char* name) {
  state_t& s = state();
  const hokuva::built_in_show_t* show = hokuva::find_built_in_show(name);
  if (!show) return 0;
  s.shells.clear();
  show->build(s.shells);
  hokuva::raise_for_playing(s.shells);
  s.show = std::make_unique<hokuva::fixed_show_t>(s.shells);
  return 1;
}

// The points visible at t (8 floats each: x y z size r g b a); their count
// from hokuva_point_count().
EMSCRIPTEN_KEEPALIVE float* hokuva_points(float t) {
  state_t& s = state();
  s.show->evaluate(t, s.points);
  return reinterpret_cast<float*>(s.points.data());
}
EMSCRIPTEN_KEEPALIVE int hokuva_point_count() { return static_cast<int>(state().points.size()); }

// The motion of each point of hokuva_points(t) at the same t (vx vy vz shell).
EMSCRIPTEN_KEEPALIVE float* hokuva_motion(float t) {
  state_t& s = state();
  s.show->motion(t, s.motion);
  return reinterpret_cast<float*>(s.motion.data());
}

// The bursts lighting the sky at t, 13 floats each: x y z time r g b a speed
// launch-x launch-y launch-z launch-time. Their count from hokuva_float_count() / 13.
EMSCRIPTEN_KEEPALIVE float* hokuva_bursts(float t) {
  std::vector<float> out;
  for (const hokuva::burst_t& b : state().show->bursts(t)) {
    out.insert(out.end(), {b.point.x, b.point.y, b.point.z, b.time, b.color.r, b.color.g, b.color.b, b.color.a,
                           b.speed, b.launch.x, b.launch.y, b.launch.z, b.launch_time});
  }
  return give(std::move(out));
}
EMSCRIPTEN_KEEPALIVE int hokuva_float_count() { return static_cast<int>(state().floats.size()); }

// Every launch and burst sounding in [from, to]: t x y z each.
EMSCRIPTEN_KEEPALIVE float* hokuva_sounds(float from, float to) {
  std::vector<float> out;
  state().show->for_each_sound(from, to, [&out](float t, const libgr::position3_t& at) {
    out.insert(out.end(), {t, at.x, at.y, at.z});
  });
  return give(std::move(out));
}
EMSCRIPTEN_KEEPALIVE void hokuva_rearm() { state().show->rearm(); }
EMSCRIPTEN_KEEPALIVE void hokuva_skip_sounds_before(float t) { state().show->skip_sounds_before(t); }

// Every shot's launch and burst time, two floats each, in show order.
EMSCRIPTEN_KEEPALIVE float* hokuva_launches() {
  std::vector<float> out;
  state().show->for_each_launch([&out](float launch, float burst) { out.insert(out.end(), {launch, burst}); });
  return give(std::move(out));
}

EMSCRIPTEN_KEEPALIVE float hokuva_ground() { return state().show->ground(); }

}  // extern "C"
