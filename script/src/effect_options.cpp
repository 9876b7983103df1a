// The options every effect shares: their ranges, each effect's own
// defaults, and how a set of them changes an effect's templates. A cue, a
// user effect and a layer of a composed effect all go through with_options.
#include <algorithm>
#include <array>
#include <cmath>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/script_physics.h"
#include "hokuva/script/shell_ballistics.h"

namespace hokuva {
namespace {

// Read in both directions, by parse_trail and trail_name, so a word that parses is also the one
// written back.
constexpr std::array<std::pair<trail_t, const char*>, 3> trails{
    {{trail_t::none, "none"}, {trail_t::short_trail, "short"}, {trail_t::long_trail, "long"}}};
// The order matters: parse_pattern accepts the first four entries only. A pattern that scripts may
// use must stand among them, with the count there adjusted.
constexpr std::array<std::pair<star_pattern_t, const char*>, 6> patterns{
    {{star_pattern_t::sphere, "sphere"},
     {star_pattern_t::half_sphere, "half_sphere"},
     {star_pattern_t::ring, "ring"},
     {star_pattern_t::arms, "arms"},
     {star_pattern_t::cone, "cone"},
     {star_pattern_t::single, "single"}}};

// The layer an inner option changes, made when the effect has none.
star_group_def_t& inner_group(effect_def_t& e) {
  for (star_group_def_t& g : e.groups)
    if (g.inner) return g;
  // A copy, not a reference, because the push_back below may move the groups. It keeps what is not
  // reset here, such as burn, fade and drag.
  star_group_def_t g = e.groups.front();
  g.inner = true;
  g.pattern = star_pattern_t::sphere;
  // A third of the main stars but at least 12: 120 give 40, while 30 would give 10 and are raised
  // to 12.
  g.stars = std::max(12u, g.stars / 3);
  g.reach = 0.35f;
  g.trail = trail_t::none;
  g.split = 0.0f;
  g.colour = colour_source_t::fixed;
  g.fixed_colour = {1, 1, 1, 1};
  e.groups.push_back(g);
  return e.groups.back();
}

}  // namespace

const std::vector<effect_param_t>& shared_params() {
  // Lowest, highest, default and unit. The default of 0 is only a filler, as the real one differs
  // by effect and comes from effect_default.
  static const std::vector<effect_param_t> params{
      {"stars", 1, 2000, 0, "stars at 100 mm"},
      {"radius", 1, 250, 0, "m"},
      {"burn", 0.05, 20, 0, "s"},
      {"fade", 0, 5, 0, "s"},
      {"flicker", 0, 30, 0, "Hz"},
      {"ragged", 0, 1, 0, ""},
      {"pistil_scale", 0.05, 0.9, 0, ""},
      {"split", 0, 10, 0, "s"},
      {"breaks", 1, 6, 0, ""},
      {"break_interval", 0.1, 3, 0, "s"},
      {"lift", 0.5, 15, 0, "s"},
      {"arms", 2, 16, 0, ""},
  };
  return params;
}

const std::vector<std::pair<std::string, std::string>>& shared_words() {
  static const std::vector<std::pair<std::string, std::string>> words{
      {"trail", "none, short or long"},
      {"trail_colour", "a colour"},
      {"pattern", "sphere, half_sphere, ring or arms"},
      {"pistil", "a colour: the inner layer's"},
  };
  return words;
}

// The effect's own parameter wins over a shared one of the same name; the rest is read from the
// front group, the one with_options changes. An unknown name gives 0.
double effect_default(const effect_def_t& e, std::string_view name) {
  if (const effect_param_t* p = find_param(e, name)) return p->fallback;
  if (e.groups.empty()) return 0.0;
  const star_group_def_t& g = e.groups.front();
  if (name == "stars") return g.stars;
  if (name == "radius") {
    const double r = 0.5 * script_physics::burst_diameter_per_mm * e.caliber.fallback;
    return e.radius > 0.0 ? e.radius : r;
  }
  if (name == "burn") return g.burn;
  if (name == "fade") return g.fade;
  if (name == "flicker") return g.flicker;
  // The reverse of with_options, which sets the spread to half of ragged: the peony's 0.04 reads
  // as 0.08. Capped at 1, the option's upper limit.
  if (name == "ragged") return std::min(1.0, g.speed_spread / 0.5);
  if (name == "pistil_scale") {
    for (const star_group_def_t& i : e.groups)
      if (i.inner) return i.reach;
    // The reach inner_group gives a new layer; the two numbers must stay equal.
    return 0.35;
  }
  if (name == "split") return g.split;
  if (name == "breaks") return e.breaks.count;
  if (name == "break_interval") return e.breaks.interval;
  if (name == "lift") {
    // Unset, the lift is the climb to the default calibre's burst height.
    lift_t lift;
    // A lift that is set is returned without solving anything. The same line also returns the
    // unset value when no lift can be solved for that height.
    if (e.lift > 0.0 || !solve_lift(script_physics::burst_height_per_mm * e.caliber.fallback, script_physics::shell_drag, lift))
      return e.lift;
    return std::round(lift.time * 100.0) / 100.0;
  }
  if (name == "arms") return g.arms ? g.arms : 6;
  return 0.0;
}

// Changes a copy and only what is set in `o`. Star options go to the front group; inner layers
// change through the pistil options alone.
effect_def_t with_options(const effect_def_t& effect, const effect_options_t& o) {
  effect_def_t e = effect;
  if (e.groups.empty()) return e;
  star_group_def_t& g = e.groups.front();
  if (o.stars) g.stars = static_cast<unsigned>(*o.stars);
  if (o.radius) e.radius = *o.radius;
  if (o.burn) {
    // A split star's pieces follow when it ends: the split moves with it.
    if (g.split > 0.0f && g.split == g.burn) g.split = static_cast<float>(*o.burn);
    g.burn = static_cast<float>(*o.burn);
  }
  if (o.fade) g.fade = static_cast<float>(*o.fade);
  if (o.flicker) g.flicker = static_cast<float>(*o.flicker);
  if (o.ragged) {
    // Ragged only ever adds: 0.5 on a peony raises the spread from 0.04 to 0.25 and the jitter
    // from 2 to 7.5, while 0 changes nothing.
    g.speed_spread = std::max(g.speed_spread, static_cast<float>(0.5 * *o.ragged));
    g.jitter = std::max(g.jitter, static_cast<float>(15.0 * *o.ragged));
  }
  if (o.split) {
    g.split = static_cast<float>(*o.split);
    // Comes after burn and fade on purpose: a split time overrides both, as the star ends where it
    // splits. A split of 0 turns splitting off and leaves them alone.
    if (g.split > 0.0f) g.burn = g.split, g.fade = 0.0f;
  }
  if (o.breaks) e.breaks.count = static_cast<unsigned>(*o.breaks);
  if (o.break_interval) e.breaks.interval = static_cast<float>(*o.break_interval);
  if (o.lift) e.lift = *o.lift;
  if (o.trail) g.trail = *o.trail;
  if (o.trail_colour) e.trail_colour = *o.trail_colour;
  if (o.pattern) g.pattern = *o.pattern;
  if (o.arms) g.arms = static_cast<unsigned>(*o.arms);
  // Has to follow both pattern and arms. The pattern may be chosen without a count, and 6 is also
  // what effect_default reports then.
  if (g.pattern == star_pattern_t::arms && g.arms == 0) g.arms = 6;
  if (!o.colours.empty()) e.colours = o.colours;
  // Must stay last: inner_group may add a group and move the others, after which `g` is no longer
  // valid.
  if (o.pistil || o.pistil_scale) {
    star_group_def_t& inner = inner_group(e);
    if (o.pistil) inner.colour = colour_source_t::fixed, inner.fixed_colour = *o.pistil;
    if (o.pistil_scale) inner.reach = static_cast<float>(*o.pistil_scale);
  }
  return e;
}

// `trail` is written only when the word matches, so a failed parse leaves the caller's value as it
// was.
bool parse_trail(std::string_view text, trail_t& trail) {
  for (const auto& [t, name] : trails)
    if (text == name) return trail = t, true;
  return false;
}

bool parse_pattern(std::string_view text, star_pattern_t& pattern) {
  // Cones and single stars belong to the ground effects' own templates.
  for (std::size_t i = 0; i < 4; ++i)
    if (text == patterns[i].second) return pattern = patterns[i].first, true;
  return false;
}

const char* trail_name(trail_t trail) {
  for (const auto& [t, name] : trails)
    if (t == trail) return name;
  return "";
}

// Covers all six patterns, also the two that parse_pattern refuses. A value outside the table
// gives an empty string, not null.
const char* pattern_name(star_pattern_t pattern) {
  for (const auto& [p, name] : patterns)
    if (p == pattern) return name;
  return "";
}

}  // namespace hokuva
