#pragma once
// The effect library: each effect is a named template of star groups with
// parameters that have defaults and allowed ranges. Adding an effect is one
// table entry in effect_library.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "libgr/types.h"

namespace hokuva {

// How an effect leaves the ground: a shell lifted to its burst, or a
// ground item that starts at its position (no lift).
enum class effect_kind_t { aerial, comet, mine };

// Directions of a star group.
enum class star_pattern_t {
  sphere,       // evenly over the whole sphere
  half_sphere,  // the upper half
  ring,         // one great circle, turned by the ring's tilt and facing
  arms,         // a few arms, stars spaced along each
  cone,         // around the mortar's axis, within cone_angle
  single,       // one star along the mortar's axis
};

// Sparks a star leaves behind it.
enum class trail_t { none, short_trail, long_trail };

// Where a group's colours come from.
enum class colour_source_t {
  cue,    // the cue's colour list (the effect's default when it has none)
  trail,  // the effect's trail colour
  fixed,  // the group's own fixed_colour
};

struct star_group_def_t {
  star_pattern_t pattern = star_pattern_t::sphere;
  // Stars at 100 mm; other calibres scale the count with their size.
  unsigned stars = 100;
  // Fraction of the effect's radius the stars reach.
  float reach = 1.0f;
  // Spread of speeds: stars reach between (1 - spread) and 1 of `reach`.
  float speed_spread = 0.0f;
  // Seconds of full colour, then seconds of fading to black.
  float burn = 2.0f;
  float fade = 0.5f;
  // Damping base of the stars.
  float drag = 0.7f;
  trail_t trail = trail_t::none;
  colour_source_t colour = colour_source_t::cue;
  libgr::color3a_t fixed_colour{1, 1, 1, 1};
  // Star size in scene units per mm of calibre.
  float size_per_mm = 1.5f;
  // Random turn of each direction, degrees.
  float jitter = 0.0f;
  // Arms: how many.
  unsigned arms = 0;
  // Cone: half angle in degrees.
  float cone_angle = 0.0f;
};

// A number a cue may set, with its default and allowed range.
struct effect_param_t {
  std::string name;
  double low = 0.0, high = 0.0, fallback = 0.0;
  std::string unit;
};

struct effect_def_t {
  std::string name;
  std::string summary;
  effect_kind_t kind = effect_kind_t::aerial;
  std::vector<star_group_def_t> groups;
  // Calibre in mm; sets height and spread.
  effect_param_t caliber{"caliber", 50, 300, 100, "mm"};
  // Effect-only numbers a cue may set (a ring's tilt), beyond the shared ones.
  std::vector<effect_param_t> extra;
  std::vector<std::string> colours{"white"};
  libgr::color3a_t trail_colour{1.0f, 0.62f, 0.28f, 1.0f};
};

// The library, in a fixed order.
const std::vector<effect_def_t>& effect_library();
// An effect by name; nullptr when there is none.
const effect_def_t* find_effect(std::string_view name);
// An effect's own parameter by name; nullptr when it has none.
const effect_param_t* find_param(const effect_def_t& effect, std::string_view name);

// A colour by name ("red", "gold", ...) or as "#rrggbb"; false otherwise.
bool parse_colour(std::string_view text, libgr::color3a_t& colour);
// The colour names parse_colour knows, for suggestions.
std::vector<std::string> colour_names();

}  // namespace hokuva
