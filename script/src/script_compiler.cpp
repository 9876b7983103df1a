// Cues to shots to shell recipes: names, ranges and times checked, every
// shot planned by the effect builder (timing, burst, spread; no stars), the
// show checked for what a designer should look at again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "cue_product.h"
#include "effect_builder.h"
#include "effect_file.h"
#include "hokuva/script/effect_library.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_beats.h"
#include "hokuva/script/script_limits.h"
#include "hokuva/script/script_physics.h"
#include "hokuva/script/shell_recipe.h"
#include "hokuva/script/site_safety.h"
#include "libutils/error.h"
#include "libutils/regular_file.h"
#include "nearest_name.h"
#include "number_text.h"
#include "script_document.h"
#include "script_random.h"
#include "site_geometry.h"

namespace hokuva {
namespace {

namespace physics = script_physics;

// Shared numbers of every cue: name, allowed range, default.
constexpr double max_angle = 60.0;
constexpr double max_count = 1000.0;
// Errors listed before the rest are only counted, as a compiler does.
constexpr std::size_t max_listed_errors = 20;
// How far below 0 a launch moved by the pre-roll may land by rounding alone.
constexpr double preroll_tolerance = 1e-9;


struct shot_t {
  script_cue_t record;
  shell_recipe_t recipe;
  place_t at_place, position_place, cue_place;
};

// Any time, however far out: "86400.5", "1e+12".
std::string long_time_text(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", t);
  return text;
}

class compiler_t {
 public:
  // origin: the show time of the script's time 0 (its pre-roll).
  compiler_t(const script_document_t& doc, diagnostics_t& d, const compile_options_t& options,
             const effect_set_t& effects, double origin)
      : m_doc(doc), m_d(d), m_options(options), m_effects(effects), m_origin(origin) {}

  // The beat map the cues are timed by, once made (for its unsure stretches).
  const std::shared_ptr<const beat_map_t>* beats = nullptr;

  void site(site_t& site) {
    for (const position_document_t& p : m_doc.positions) {
      const auto same = std::find_if(site.positions.begin(), site.positions.end(),
                                     [&](const site_position_t& q) { return q.name == p.name.value; });
      if (same != site.positions.end()) {
        m_d.error(p.name.place, "position '" + p.name.value + "' is already defined at line " +
                                    std::to_string(same->line));
        continue;
      }
      site.positions.push_back({p.name.value, p.at, p.name.place.line, p.modules, p.pins, p.name.place.column});
    }
    site.audience = m_doc.audience;
    site.audience_is_area = m_doc.audience_is_area;
    site.water = m_doc.water;
    site.wind = m_doc.wind;
    if (site.water) place_water(site);
    m_site = &site;
  }

  void cue(unsigned index, const cue_document_t& written, std::vector<shot_t>& shots) {
    // A value of it in error has been told already, and would only fault again.
    if (written.broken) return;
    // A product's cue is compiled as one of the effect it maps to.
    const product_t* product = nullptr;
    cue_document_t of_product;
    if (written.product) {
      product = m_products.find(*written.product, m_d);
      if (!product || !cue_of_product(written, *product, m_effects, m_d, of_product)) return;
    }
    const cue_document_t& c = product ? of_product : written;
    if (!c.at) m_d.error(c.place, "a cue needs 'at', the time of its effect");
    if (!c.effect) m_d.error(c.place, "a cue needs 'effect'");
    if (!c.positions) m_d.error(c.place, "a cue needs 'position'");
    if (!c.at || !c.effect || !c.positions) return;
    if (c.module.has_value() != c.pin.has_value()) {
      m_d.error(c.module ? c.module->place : c.pin->place,
                "a firing address needs both 'module' and 'pin'");
      return;
    }

    const effect_def_t* effect = m_effects.find(c.effect->value);
    if (!effect) {
      const std::vector<std::string> names = m_effects.names();
      m_d.error(c.effect->place,
                "unknown effect '" + c.effect->value + "'" + suggestion(c.effect->value, names));
      return;
    }
    std::vector<const site_position_t*> positions;
    for (const std::string& name : c.positions->value) {
      const site_position_t* p = find_position(name);
      // A position with an error of its own has been told already.
      if (!p && std::find(m_doc.broken_positions.begin(), m_doc.broken_positions.end(), name) !=
                    m_doc.broken_positions.end())
        return;
      if (!p) {
        std::vector<std::string> names;
        for (const site_position_t& q : m_site->positions) names.push_back(q.name);
        m_d.error(c.positions->place, "unknown position '" + name + "'" + suggestion(name, names));
        return;
      }
      positions.push_back(p);
      if (c.module && std::find(p->modules.begin(), p->modules.end(),
                                static_cast<unsigned>(c.module->value)) == p->modules.end()) {
        m_d.error(c.module->place, "module " + std::to_string(c.module->value) +
                                       " is not wired to position '" + name +
                                       "' (its [[site.position]] lists them: modules = [...])");
        return;
      }
    }

    shot_spec_t spec;
    spec.caliber = effect->caliber.fallback;
    double count = static_cast<double>(positions.size());
    bool ok = true;
    option_values_t values;
    values.words = c.words;
    for (const auto& [name, value] : c.numbers) {
      if (name == "caliber") {
        ok &= in_range(value, effect->caliber, *effect);
        spec.caliber = value.value;
      } else if (name == "azimuth") {
        ok &= in_range(value, {"azimuth", 0, 360, 0, "degrees"}, *effect);
        spec.azimuth = value.value;
      } else if (name == "count") {
        ok &= in_range(value, {"count", 1, max_count, 1, ""}, *effect);
        if (value.value != std::floor(value.value)) {
          m_d.error(value.place, "count must be a whole number");
          ok = false;
        }
        count = value.value;
      } else {
        values.numbers.emplace_back(name, value);
      }
    }
    checked_options_t checked;
    ok &= check_options(values, *effect, m_effects, m_d, checked);
    spec.extra = checked.extra;
    // One copy of the shaped effect (and a cake's tube effect) for all the
    // cue's shots: the recipes own them, so they outlive this compile.
    const auto shaped = std::make_shared<const effect_def_t>(with_options(*effect, checked.options));
    spec.effect = shaped.get();
    spec.shot_effect = checked.shot_effect ? checked.shot_effect
                                           : (effect->shot_effect.empty() ? nullptr
                                                                          : m_effects.find(effect->shot_effect));
    const std::shared_ptr<const effect_def_t> shot_effect =
        spec.shot_effect ? std::make_shared<const effect_def_t>(*spec.shot_effect) : nullptr;
    std::vector<double> angles{0.0};
    if (c.angle) {
      for (double a : c.angle->value)
        ok &= in_range({a, c.angle->place}, {"angle", -max_angle, max_angle, 0, "degrees"}, *effect);
      angles = c.angle->value;
      if (angles.size() == 2 && count < 2) {
        m_d.error(c.angle->place, "a fan of angles needs a count of 2 or more");
        ok = false;
      }
    }
    if (c.colours)
      for (const std::string& name : c.colours->value) {
        libgr::color3a_t colour;
        if (!parse_colour(name, colour)) {
          m_d.error(c.colours->place, "unknown colour '" + name + "'" +
                                          suggestion(name, colour_names()) +
                                          "; a colour is a name or \"#rrggbb\"");
          ok = false;
        }
        spec.colours.push_back(colour);
      }

    double at = 0.0, step = 0.0;
    std::string why;
    if (!resolve_cue_time(c.at->value, time_kind_t::instant, 0.0, m_options.resolve_time, at, why)) {
      m_d.error(c.at->place, why);
      ok = false;
    }
    if (ok && c.step &&
        !resolve_cue_time(c.step->value, time_kind_t::duration, at, m_options.resolve_time, step,
                          why)) {
      m_d.error(c.step->place, why);
      ok = false;
    }
    if (!ok) return;
    // A cue timed by the beats where their analysis is unsure is worth a look.
    if (beats && *beats && !c.at->value.is_number) {
      const std::string unsure = unsure_warning(**beats, c.at->value.text, at - m_doc.music_start);
      if (!unsure.empty()) m_d.warning(c.at->place, unsure);
    }

    const unsigned shots_in_cue = static_cast<unsigned>(count);
    const double last = at + step * (shots_in_cue - 1);
    for (const double t : {at, last})
      if (!(std::fabs(t) <= max_show_time_s)) {
        m_d.error(c.step && t == last && t != at ? c.step->place : c.at->place,
                  "a shot at " + long_time_text(t) + " s is past 24 h (86400 s), the longest a show may run");
        return;
      }
    for (unsigned i = 0; i < shots_in_cue; ++i) {
      const site_position_t& p = *positions[i % positions.size()];
      double angle = angles[0];
      if (angles.size() == 2) angle += (angles[1] - angles[0]) * i / (shots_in_cue - 1);
      spec.angle = std::fabs(angle);
      double azimuth = spec.azimuth;
      // A negative angle leans the other way.
      if (angle < 0.0) azimuth = std::fmod(azimuth + 180.0, 360.0);
      shot_spec_t shot_spec = spec;
      shot_spec.azimuth = azimuth;
      shot_spec.at = p.at;
      shot_spec.effect_time = m_origin + at + step * i;
      shot_spec.seed = shot_seed(m_doc.seed, index, i);
      built_shot_t built;
      if (!build_shot(shot_spec, built, why, false)) {
        m_d.error(c.effect->place, why);
        return;
      }
      shot_t shot;
      script_cue_t& r = shot.record;
      r.cue = index;
      r.shot = i;
      r.line = c.place.line;
      r.column = c.place.column;
      r.effect_time = shot_spec.effect_time;
      r.prefire = built.prefire;
      r.launch_time = shot_spec.effect_time - built.prefire;
      // A launch the pre-roll brings to 0 may be a rounding below it.
      if (r.launch_time < 0.0 && r.launch_time > -preroll_tolerance) {
        r.launch_time = 0.0;
        r.prefire = r.effect_time;
      }
      r.position = p.name;
      r.at = p.at;
      r.effect = effect->name;
      r.caliber = static_cast<float>(shot_spec.caliber);
      r.angle = static_cast<float>(shot_spec.angle);
      r.azimuth = static_cast<float>(shot_spec.angle == 0.0 ? 0.0 : azimuth);
      r.burst = built.burst;
      r.burst_height = static_cast<float>(built.height);
      r.burst_diameter = static_cast<float>(built.diameter);
      r.note = c.note;
      if (c.colours) r.colours = c.colours->value;
      if (product) {
        r.product = *product;
        // A ground item's delay is the product's: ignition that much before its effect.
        if (effect->kind != effect_kind_t::aerial && product->prefire > 0) {
          r.prefire = product->prefire;
          r.launch_time = r.effect_time - r.prefire;
        }
      }
      if (c.module) {
        r.module = c.module->value;
        r.pin = c.pin->value + static_cast<int>(i);
      }
      shell_recipe_t& recipe = shot.recipe;
      static_cast<shot_params_t&>(recipe) = shot_spec;
      recipe.effect = shaped;
      recipe.shot_effect = shot_effect;
      recipe.begin = r.launch_time;
      recipe.end = built.end;
      recipe.burst = built.burst;
      recipe.radius = static_cast<float>(0.5 * built.diameter);
      recipe.lowest = static_cast<float>(built.lowest_star);
      shot.at_place = c.at->place;
      shot.position_place = c.positions->place;
      shot.cue_place = c.place;
      shots.push_back(std::move(shot));
    }
  }

  void check(const std::vector<shot_t>& shots) {
    // Two shells from one mortar aim bursting too close together: shots
    // ordered by aim and effect time, each compared with the one before.
    std::vector<const shot_t*> order;
    for (const shot_t& s : shots) order.push_back(&s);
    const auto aim = [](const shot_t* s) {
      return std::make_tuple(std::cref(s->record.position), s->record.angle, s->record.azimuth);
    };
    std::stable_sort(order.begin(), order.end(), [&](const shot_t* a, const shot_t* b) {
      if (aim(a) != aim(b)) return aim(a) < aim(b);
      return a->record.effect_time < b->record.effect_time;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
      const shot_t& earlier = *order[i - 1];
      const shot_t& later = *order[i];
      if (aim(&earlier) != aim(&later)) continue;
      const double gap = later.record.effect_time - earlier.record.effect_time;
      if (gap >= physics::repeat_interval) continue;
      m_d.warning(later.at_place, "two shells burst within " + seconds_text(gap) +
                                      " at position '" + later.record.position +
                                      "' (the other from line " +
                                      std::to_string(earlier.record.line) + ")");
    }
    // The audience's safety, once per cue, position and rule, at the cue.
    const audience_shape_t audience = audience_shape(*m_site);
    std::set<std::tuple<unsigned, std::string, safety_rule_t>> seen;
    for (const shot_t& s : shots) {
      const script_cue_t& r = s.record;
      for (const audience_breach_t& b : shot_breaches(audience, safety_shot(r))) {
        const auto key = std::make_tuple(r.cue, r.position, b.rule);
        if (!seen.insert(key).second) continue;
        m_d.warning(s.cue_place, b.text);
        m_safety.push_back({m_d.file(), s.cue_place.line, s.cue_place.column, true, b.text});
      }
    }
  }

 private:
  // Both bounds are allowed values, and NaN fails because neither comparison holds. The message
  // gives the range, so the author can correct the value without looking it up.
  bool in_range(const placed_t<double>& v, const effect_param_t& p, const effect_def_t& effect) {
    if (v.value >= p.low && v.value <= p.high) return true;
    const std::string unit = p.unit.empty() ? "" : " " + p.unit;
    m_d.error(v.place, p.name + " " + number_text(v.value) + " is out of range for " + effect.name +
                           " (allowed " + number_text(p.low) + " to " + number_text(p.high) + unit +
                           ")");
    return false;
  }

  const site_position_t* find_position(const std::string& name) const {
    for (const site_position_t& p : m_site->positions)
      if (p.name == name) return &p;
    return nullptr;
  }

  const script_document_t& m_doc;
  diagnostics_t& m_d;
  const compile_options_t& m_options;
  const effect_set_t& m_effects;
  product_catalogue_t m_products{m_d.file()};
  const site_t* m_site = nullptr;
  double m_origin = 0.0;

 public:
  // The safety warnings, also among the others.
  std::vector<script_diagnostic_t> m_safety;
};

// The earliest launch of the shots, which sets the show's pre-roll.
const shot_t* first_launch(const std::vector<shot_t>& shots) {
  const auto first = std::min_element(shots.begin(), shots.end(), [](const shot_t& a, const shot_t& b) {
    return a.record.launch_time < b.record.launch_time;
  });
  return first == shots.end() ? nullptr : &*first;
}

// Time before the script's time 0 that the show begins with: enough for its
// earliest launch to be show time 0.
double preroll_for(const shot_t* first) {
  if (!first || first->record.launch_time >= 0.0) return 0.0;
  return -first->record.launch_time;
}

std::string preroll_note(const shot_t& first, double preroll) {
  const script_cue_t& r = first.record;
  return "this " + r.effect + " launches " + seconds_text(preroll) + " before the script's time 0 (its lift takes " +
         seconds_text(r.prefire) + "): the show begins with a pre-roll of " + seconds_text(preroll) +
         ", and every show time, the music's start, timecode and firing script count from that first launch";
}

void compile_cues(const script_document_t& doc, diagnostics_t& d, const compile_options_t& timed,
                  const effect_set_t& effects, double origin, site_t& site, std::vector<shot_t>& shots,
                  std::vector<script_diagnostic_t>& safety, const std::shared_ptr<const beat_map_t>& beats) {
  compiler_t compiler(doc, d, timed, effects, origin);
  compiler.beats = &beats;
  compiler.site(site);
  for (unsigned i = 0; i < doc.cues.size(); ++i) compiler.cue(i, doc.cues[i], shots);
  std::stable_sort(shots.begin(), shots.end(), [](const shot_t& a, const shot_t& b) {
    return a.record.launch_time < b.record.launch_time;
  });
  if (!d.failed()) compiler.check(shots);
  safety = compiler.m_safety;
}

// A relative path counts from the script's folder, not the working directory: "../b.ogg" in
// "shows/x/a" becomes "shows/b.ogg". The path is worked out as text only, so the file need not
// exist.
std::string resolve_music(const std::string& script, const std::string& music) {
  const std::filesystem::path m(music);
  if (m.is_absolute()) return m.lexically_normal().string();
  return (std::filesystem::path(script).parent_path() / m).lexically_normal().string();
}

// The shots the cues ask for, counted before any shell is built (the memory
// a show takes grows with them): an error at the cue that goes past the most
// a script may have.
void count_shots(const script_document_t& doc, diagnostics_t& d) {
  double shots = 0.0;
  for (const cue_document_t& c : doc.cues) {
    double count = c.positions ? static_cast<double>(c.positions->value.size()) : 1.0;
    for (const auto& [name, value] : c.numbers)
      if (name == "count") count = value.value;
    // A count out of its range is the cue's own error.
    if (!(count >= 1.0 && count <= max_count)) continue;
    shots += std::floor(count);
    if (shots > static_cast<double>(max_script_shots)) {
      d.error(c.place, "the cues up to this one come to more than " + std::to_string(max_script_shots) +
                           " shots, the most a script may have");
      return;
    }
  }
}

// Errors and warnings in the order of the script's lines.
std::vector<script_diagnostic_t> in_line_order(const diagnostics_t& d) {
  std::vector<script_diagnostic_t> list = d.list();
  // The sort is stable, so several messages for one place keep the order in which they were found.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::tie(a.line, a.column) < std::tie(b.line, b.column);
  });
  return list;
}

void hand_out(const diagnostics_t& d, const compile_options_t& options) {
  std::size_t errors = 0, untold = 0;
  for (const script_diagnostic_t& item : in_line_order(d)) {
    if (!item.warning && ++errors > max_listed_errors) {
      ++untold;
      continue;
    }
    if (options.report) libutils::report_line(item.text());
    if (options.diagnostics) options.diagnostics->push_back(item);
  }
  if (untold) {
    const script_diagnostic_t item{d.file(), 0, 0, false,
                                   std::to_string(untold) + " more errors, not listed: the first " +
                                       std::to_string(max_listed_errors) + " are above"};
    if (options.report) libutils::report_line(d.file() + ": " + item.message);
    if (options.diagnostics) options.diagnostics->push_back(item);
  }
}

}  // namespace

std::string script_diagnostic_t::text() const {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
         (note ? "note: " : warning ? "warning: " : "") + message;
}

bool compile_script_text(std::string_view text, const std::string& path, compiled_script_t& out,
                         const compile_options_t& options) {
  out = {};
  diagnostics_t d(path);
  script_document_t doc;
  read_script_document(text, d, doc);
  count_shots(doc, d);
  compiled_script_t result;
  std::vector<shot_t> shots;
  effect_set_t effects;
  // Every error is told, as a compiler tells them: the cues are compiled even
  // when the rest of the script has errors, unless an effect file has one
  // (its effects would be unknown to every cue using them).
  bool effects_read = true;
  for (const placed_t<std::string>& file : doc.includes)
    effects_read &= read_effect_file(file.value, path, file.place, effects, d);
  const std::string music = doc.music ? resolve_music(path, doc.music->value) : std::string();
  compile_options_t timed = options;
  if (!timed.resolve_time && (!music.empty() || doc.music_settings.tempo))
    timed.resolve_time = beat_map_resolver(path, music, doc.music_start, doc.music_settings,
                                           options.analyse, result.beats);
  // Each time the resolver gives is noted, for a player that compiles the script without its music.
  if (timed.resolve_time && options.resolved) {
    timed.resolve_time = [inner = timed.resolve_time, log = options.resolved](
                             std::string_view expression, time_kind_t kind, double from, double& seconds,
                             std::string& error) {
      if (!inner(expression, kind, from, seconds, error)) return false;
      log->push_back({std::string(expression), kind, from, seconds});
      return true;
    };
  }
  // The cues are compiled with the script's time 0 at show time 0; when some
  // launch before it, once more with the show starting at the first launch.
  double preroll = 0.0;
  if (effects_read) {
    const diagnostics_t read = d;
    compile_cues(doc, d, timed, effects, 0.0, result.site, shots, result.safety, result.beats);
    const shot_t* first = d.failed() ? nullptr : first_launch(shots);
    preroll = preroll_for(first);
    if (preroll > 0.0) {
      const place_t at = first->at_place;
      const std::string note = preroll_note(*first, preroll);
      d = read;
      result.site = {};
      shots.clear();
      result.safety.clear();
      compile_cues(doc, d, timed, effects, preroll, result.site, shots, result.safety, result.beats);
      d.note(at, note);
    }
  }
  hand_out(d, options);
  if (d.failed()) return false;

  result.source = path;
  result.title = doc.title;
  result.venue = doc.venue;
  result.date = doc.date;
  result.designer = doc.designer;
  result.music = music;
  result.preroll = preroll;
  for (const placed_t<std::string>& file : doc.includes) result.included.push_back(effect_file_path(file.value, path));
  result.music_start = preroll + doc.music_start;
  result.music_settings = doc.music_settings;
  result.seed = doc.seed;
  result.firing = doc.firing;
  double heights = 0.0;
  unsigned aerial = 0;
  result.shells.reserve(shots.size());
  result.cues.reserve(shots.size());
  for (shot_t& s : shots) {
    result.shells.push_back(std::move(s.recipe));
    if (s.record.prefire > 0.0) {
      heights += s.record.burst.z;
      ++aerial;
    }
    result.cues.push_back(std::move(s.record));
  }
  if (doc.camera)
    result.site.camera = *doc.camera;
  else
    result.site.camera = default_camera(result.site, aerial ? heights / aerial : 100.0);
  for (const script_diagnostic_t& item : in_line_order(d))
    if (item.warning && !item.note) result.warnings.push_back(item);
  out = std::move(result);
  return true;
}

bool compile_script_file(const std::string& path, compiled_script_t& out,
                         const compile_options_t& options) {
  out = {};
  std::string text, reason;
  if (!libutils::read_regular_file(path, libutils::show_script_file, text, reason)) {
    const script_diagnostic_t item{path, 0, 0, false, "cannot read the script: " + reason};
    if (options.report) libutils::report_line(path + ": " + item.message);
    if (options.diagnostics) options.diagnostics->push_back(item);
    return false;
  }
  return compile_script_text(text, path, out, options);
}

}  // namespace hokuva
