#pragma once
// The effect library: each effect is a named template of star groups with
// parameters that have defaults and allowed ranges. Adding an effect is one
// table entry in effect_library.cpp.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "libgr/types.h"

namespace hokuva {

// How an effect leaves the ground: a shell lifted to its burst, or a
// ground item that starts at its position (no lift). A candle fires its
// shots one after another from one tube; a cake fires a row of tubes of
// another effect.
enum class effect_kind_t { aerial, comet, mine, candle, cake };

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
  // Seconds the sparks of its trail glow behind it, as played from a
  // recipe; 0 takes the trail's own (trail_persistence).
  float persistence = 0.0f;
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
  // Brightness square wave of the body, flashes per second; 0 burns steady.
  float flicker = 0.0f;
  // Glitter of the trail sparks, flashes per second; 0 glows steady.
  float trail_flicker = 0.0f;
  // The inner layer (pistil) of an effect: the pistil options set it.
  bool inner = false;
  // After `split` seconds each star ends and `pieces` stars go on from
  // where it is, thrown sideways by `kick` of its own start speed; a fish
  // does this `splits` times with one piece, a crackle once with many.
  float split = 0.0f;
  unsigned pieces = 4;
  unsigned splits = 1;
  float kick = 0.35f;
  // The pieces' burn and fade, seconds, and their size against the star's.
  float piece_burn = 1.2f, piece_fade = 0.4f, piece_size = 0.8f;
  // Seconds after which a star (one that does not split) loses its way
  // across and falls straight down for the rest of its burn; 0 never.
  float fall = 0.0f;
};

// A shell with further breaks: each `interval` seconds after the first a
// new break bursts where the drifting inner shell is.
struct breaks_def_t {
  unsigned count = 1;
  float interval = 0.8f;
  // Each later break's radius against the one before.
  float shrink = 0.75f;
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
  // Burst radius in metres; 0 takes it from the calibre.
  double radius = 0.0;
  // Lift time in seconds; 0 takes it from the calibre's burst height.
  double lift = 0.0;
  breaks_def_t breaks;
  // A palm's trunk: a comet tail drawn behind the rising shell.
  bool trunk = false;
  // Candles and cakes: shots, seconds between them, a cake's fan (degrees
  // either side of upright; 0 fires straight) and its tubes' effect.
  unsigned shots = 1;
  double interval = 0.0;
  double fan = 0.0;
  std::string shot_effect;
  // Where a user effect was defined ("" for the built-in ones).
  std::string defined_in;
};

// Seconds a group's trail glows behind its stars: none without a trail,
// under a second for a short one, seconds for a long one.
float trail_persistence(const star_group_def_t& group);

// Options shared by every effect; unset ones keep the effect's own.
struct effect_options_t {
  std::optional<double> stars, radius, burn, fade, flicker, ragged, pistil_scale, split, breaks,
      break_interval, lift;
  std::optional<trail_t> trail;
  std::optional<libgr::color3a_t> trail_colour, pistil;
  std::optional<star_pattern_t> pattern;
  std::optional<double> arms;
  std::vector<std::string> colours;
};

// The shared numbers with their ranges (their `fallback` is unused: each
// effect has its own default, see effect_default).
const std::vector<effect_param_t>& shared_params();
// The shared words (trail, trail_colour, pattern, pistil) and what they take.
const std::vector<std::pair<std::string, std::string>>& shared_words();
// An effect's own value of a shared number, as a cue without it gets.
double effect_default(const effect_def_t& effect, std::string_view name);
// The effect with the options applied to its templates.
effect_def_t with_options(const effect_def_t& effect, const effect_options_t& options);

// Names of the trails and patterns as scripts write them.
bool parse_trail(std::string_view text, trail_t& trail);
bool parse_pattern(std::string_view text, star_pattern_t& pattern);
const char* trail_name(trail_t trail);
const char* pattern_name(star_pattern_t pattern);

// The library, in a fixed order.
const std::vector<effect_def_t>& effect_library();
// An effect by name; nullptr when there is none.
const effect_def_t* find_effect(std::string_view name);
// An effect's own parameter by name; nullptr when it has none.
const effect_param_t* find_param(const effect_def_t& effect, std::string_view name);

// The effects one script can name: the built-in ones, then the ones its
// effect files define. Pointers stay valid while the set lives.
class effect_set_t {
 public:
  const effect_def_t* find(std::string_view name) const;
  std::vector<std::string> names() const;
  void add(effect_def_t effect);
  const std::deque<effect_def_t>& user_effects() const { return m_user; }

 private:
  std::deque<effect_def_t> m_user;
};

// A colour by name ("red", "gold", ...) or as "#rrggbb"; false otherwise.
bool parse_colour(std::string_view text, libgr::color3a_t& colour);
// The colour names parse_colour knows, for suggestions.
std::vector<std::string> colour_names();

}  // namespace hokuva
