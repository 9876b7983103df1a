// The effects a script can name. Each entry is data only: the expansion
// into shells reads these templates and nothing else.
#include "hokuva/script/effect_library.h"

#include <array>
#include <cctype>

namespace hokuva {
namespace {

// The common start of the aerial entries. Jitter and speed spread get the same small values
// everywhere, and an entry that needs others overwrites them after the call.
star_group_def_t sphere(unsigned stars, float burn, float fade, float drag, trail_t trail) {
  star_group_def_t g;
  g.pattern = star_pattern_t::sphere;
  g.stars = stars;
  g.burn = burn;
  g.fade = fade;
  g.drag = drag;
  g.trail = trail;
  g.jitter = 2.0f;
  g.speed_spread = 0.04f;
  return g;
}

// Each entry is filled in and then copied into the list, so changes made after its push_back have
// no effect. The order here is the order names() gives. In an effect with several groups the main
// one must be first, because with_options and effect_default work on the front group.
std::vector<effect_def_t> make_library() {
  std::vector<effect_def_t> lib;

  effect_def_t peony;
  peony.name = "peony";
  peony.summary = "a round break of coloured stars without tails";
  // Read as 120 stars, 2.2 s of burn, 0.6 s of fade and a drag of 0.7. The star count is the one
  // for a 100 mm shell, the unit shared_params gives for "stars".
  peony.groups = {sphere(120, 2.2f, 0.6f, 0.7f, trail_t::none)};
  peony.colours = {"red"};
  lib.push_back(peony);

  effect_def_t chrysanthemum;
  chrysanthemum.name = "chrysanthemum";
  chrysanthemum.summary = "a peony whose stars leave short trails of sparks";
  chrysanthemum.groups = {sphere(100, 2.6f, 0.6f, 0.72f, trail_t::short_trail)};
  chrysanthemum.colours = {"gold"};
  lib.push_back(chrysanthemum);

  effect_def_t willow;
  willow.name = "willow";
  willow.summary = "long-burning gold stars with long trails that droop into a weeping dome";
  willow.groups = {sphere(70, 8.0f, 1.5f, 0.8f, trail_t::long_trail)};
  willow.groups[0].size_per_mm = 1.2f;
  // A value above zero replaces the 2.5 that trail_persistence gives a long trail.
  willow.groups[0].persistence = 3.5f;
  willow.colours = {"gold"};
  willow.trail_colour = {0.9f, 0.6f, 0.25f, 1.0f};
  lib.push_back(willow);

  effect_def_t ring;
  ring.name = "ring";
  ring.groups = {sphere(48, 2.2f, 0.5f, 0.7f, trail_t::none)};
  ring.groups[0].pattern = star_pattern_t::ring;
  // sphere() set 2.0 and 0.04; both go back to zero here so that the stars share one circle and
  // one speed.
  ring.groups[0].jitter = 0.0f;
  ring.groups[0].speed_spread = 0.0f;
  ring.summary = "stars on one circle; tilt 0 faces the azimuth, 90 lies flat";
  // The fields are name, lowest, highest, default and unit. Being in `extra`, tilt is accepted for
  // this effect and for those derived from it, and refused for others.
  ring.extra = {{"tilt", 0, 90, 0, "degrees"}};
  ring.colours = {"blue"};
  lib.push_back(ring);

  effect_def_t dahlia;
  dahlia.name = "dahlia";
  dahlia.summary = "a peony of fewer, larger stars that burn longer";
  dahlia.groups = {sphere(40, 3.4f, 0.8f, 0.79f, trail_t::none)};
  dahlia.groups[0].size_per_mm = 2.2f;
  dahlia.colours = {"orange"};
  lib.push_back(dahlia);

  effect_def_t palm;
  palm.name = "palm";
  palm.summary = "a few arms of tailed stars, like the fronds of a palm";
  palm.groups = {sphere(56, 2.6f, 0.6f, 0.72f, trail_t::short_trail)};
  palm.groups[0].pattern = star_pattern_t::arms;
  palm.groups[0].arms = 7;
  // The same as the spread that ragged 1 asks for, so effect_default reports 1.0 here.
  // with_options only ever raises the spread, so a smaller ragged leaves this value alone.
  palm.groups[0].speed_spread = 0.5f;
  palm.groups[0].jitter = 1.0f;
  palm.colours = {"gold"};
  // A composed effect has a trunk as soon as one of its layers has one.
  palm.trunk = true;
  lib.push_back(palm);

  effect_def_t horsetail;
  horsetail.name = "horsetail";
  horsetail.summary = "heavy tailed stars thrown up a short way that then fall like a waterfall";
  horsetail.groups = {sphere(50, 5.5f, 1.0f, 0.82f, trail_t::long_trail)};
  horsetail.groups[0].pattern = star_pattern_t::half_sphere;
  horsetail.groups[0].reach = 0.6f;
  horsetail.groups[0].fall = 0.8f;
  horsetail.colours = {"gold"};
  lib.push_back(horsetail);

  effect_def_t diadem;
  diadem.name = "diadem";
  diadem.summary = "a peony around a still cluster of white stars";
  star_group_def_t pistil = sphere(40, 2.2f, 0.6f, 0.7f, trail_t::none);
  pistil.reach = 0.15f;
  // Fixed, so the cluster stays white when a cue picks other colours; those go to the outer stars.
  pistil.colour = colour_source_t::fixed;
  pistil.fixed_colour = {1.0f, 1.0f, 1.0f, 1.0f};
  // The outer ball comes first, so options such as stars or burn change it and leave the cluster
  // as it is.
  diadem.groups = {sphere(110, 2.2f, 0.6f, 0.7f, trail_t::none), pistil};
  diadem.colours = {"green"};
  lib.push_back(diadem);

  effect_def_t kamuro;
  kamuro.name = "kamuro";
  kamuro.summary = "a dense willow of glittering trails that hang down towards the ground";
  kamuro.groups = {sphere(130, 7.0f, 1.5f, 0.8f, trail_t::long_trail)};
  kamuro.groups[0].size_per_mm = 1.0f;
  kamuro.groups[0].persistence = 3.5f;
  kamuro.groups[0].trail_flicker = 9.0f;
  kamuro.colours = {"silver"};
  kamuro.trail_colour = {0.95f, 0.8f, 0.5f, 1.0f};
  lib.push_back(kamuro);

  effect_def_t brocade;
  brocade.name = "brocade";
  brocade.summary = "a chrysanthemum with dense, long, glittering trails";
  brocade.groups = {sphere(110, 3.2f, 0.8f, 0.74f, trail_t::long_trail)};
  brocade.groups[0].trail_flicker = 7.0f;
  brocade.groups[0].persistence = 3.0f;
  brocade.colours = {"gold"};
  brocade.trail_colour = {1.0f, 0.75f, 0.4f, 1.0f};
  lib.push_back(brocade);

  effect_def_t crossette;
  crossette.name = "crossette";
  crossette.summary = "large tailed stars fly a short way, then each splits into four";
  // The burn of 0.9 s must equal the split time set below, and the fade must be zero. with_options
  // compares the two for equality to decide whether the split moves along with a new burn.
  crossette.groups = {sphere(24, 0.9f, 0.0f, 0.75f, trail_t::short_trail)};
  crossette.groups[0].reach = 0.55f;
  crossette.groups[0].size_per_mm = 2.0f;
  crossette.groups[0].split = 0.9f;
  crossette.groups[0].pieces = 4;
  crossette.groups[0].kick = 0.6f;
  crossette.colours = {"gold"};
  lib.push_back(crossette);

  effect_def_t spider;
  spider.name = "spider";
  spider.summary = "hard-burst tailed stars that fly fast, straight and flat before they fall";
  spider.groups = {sphere(90, 1.1f, 0.4f, 0.55f, trail_t::short_trail)};
  spider.colours = {"gold"};
  lib.push_back(spider);

  effect_def_t time_rain;
  time_rain.name = "time_rain";
  time_rain.summary = "large slow-burning stars that rain down glittering sparks";
  time_rain.groups = {sphere(45, 6.0f, 1.0f, 0.8f, trail_t::long_trail)};
  time_rain.groups[0].reach = 0.8f;
  time_rain.groups[0].size_per_mm = 1.8f;
  time_rain.groups[0].trail_flicker = 12.0f;
  time_rain.colours = {"gold"};
  time_rain.trail_colour = {1.0f, 0.85f, 0.55f, 1.0f};
  lib.push_back(time_rain);

  effect_def_t strobe;
  strobe.name = "strobe";
  strobe.summary = "white stars that flash on and off as they hang in the sky";
  strobe.groups = {sphere(70, 3.0f, 0.0f, 0.7f, trail_t::none)};
  strobe.groups[0].flicker = 8.0f;
  strobe.colours = {"white"};
  lib.push_back(strobe);

  effect_def_t crackle;
  crackle.name = "crackle";
  crackle.summary = "stars that end in a burst of tiny popping flashes";
  // As with the crossette, burn and split are both 1.4 s so that they move together. The short
  // piece_burn and piece_fade below, 0.06 s and 0.12 s, turn the eight pieces into flashes instead
  // of new stars.
  crackle.groups = {sphere(60, 1.4f, 0.0f, 0.72f, trail_t::short_trail)};
  crackle.groups[0].split = 1.4f;
  crackle.groups[0].pieces = 8;
  crackle.groups[0].kick = 0.25f;
  crackle.groups[0].piece_burn = 0.06f;
  crackle.groups[0].piece_fade = 0.12f;
  crackle.groups[0].piece_size = 0.6f;
  crackle.colours = {"gold"};
  crackle.trail_colour = {1.0f, 0.7f, 0.35f, 1.0f};
  lib.push_back(crackle);

  effect_def_t fish;
  fish.name = "fish";
  fish.summary = "stars that swim away from the burst, turning as they go";
  fish.groups = {sphere(40, 0.35f, 0.0f, 0.78f, trail_t::short_trail)};
  fish.groups[0].reach = 0.8f;
  fish.groups[0].split = 0.35f;
  // One piece for each split, so a split replaces a star and does not multiply it. piece_burn
  // repeats the 0.35 s of the first stretch, which keeps the stretches equally long.
  fish.groups[0].pieces = 1;
  fish.groups[0].splits = 6;
  fish.groups[0].kick = 0.5f;
  fish.groups[0].piece_burn = 0.35f;
  fish.groups[0].piece_fade = 0.3f;
  fish.groups[0].piece_size = 1.0f;
  fish.colours = {"yellow"};
  lib.push_back(fish);

  effect_def_t pistil_peony;
  pistil_peony.name = "pistil_peony";
  pistil_peony.summary = "a peony around an inner ball of stars in a contrasting colour";
  star_group_def_t heart = sphere(50, 2.2f, 0.6f, 0.7f, trail_t::none);
  heart.reach = 0.4f;
  // Marks the layer that the pistil and pistil_scale options change. Without the mark inner_group
  // would add a further layer, and effect_default would report 0.35 in place of this reach of 0.4.
  heart.inner = true;
  heart.colour = colour_source_t::fixed;
  heart.fixed_colour = {1.0f, 0.9f, 0.2f, 1.0f};
  pistil_peony.groups = {sphere(110, 2.2f, 0.6f, 0.7f, trail_t::none), heart};
  pistil_peony.colours = {"blue"};
  lib.push_back(pistil_peony);

  effect_def_t multi_break;
  multi_break.name = "multi_break";
  multi_break.summary = "several smaller breaks one after another from one shell";
  multi_break.groups = {sphere(80, 1.6f, 0.5f, 0.7f, trail_t::none)};
  // The options breaks and break_interval can replace the count and the interval; the third value
  // has no option and stays as set here.
  multi_break.breaks = {3, 0.8f, 0.75f};
  multi_break.colours = {"red", "green", "blue"};
  lib.push_back(multi_break);

  effect_def_t salute;
  salute.name = "salute";
  salute.summary = "a loud report with a brief white flash";
  // With only 0.06 s of burn and 0.14 s of fade, the 160 stars read as one flash and not as a ball
  // of stars.
  star_group_def_t flash = sphere(160, 0.06f, 0.14f, 0.5f, trail_t::none);
  flash.reach = 0.2f;
  flash.size_per_mm = 2.5f;
  flash.colour = colour_source_t::fixed;
  salute.groups = {flash};
  salute.colours = {"white"};
  lib.push_back(salute);

  effect_def_t comet;
  comet.name = "comet";
  comet.summary = "one bright star rising from its position with a spark trail";
  comet.kind = effect_kind_t::comet;
  // Ground effects carry their own calibre range, in the same field order as a parameter: 20 to
  // 100 mm, 50 by default. derive holds a user effect's calibre to it.
  comet.caliber = {"caliber", 20, 100, 50, "mm"};
  // Built without sphere(), so whatever is not set here, the burn among it, keeps the default of
  // star_group_def_t. The candle below copies this group.
  star_group_def_t head;
  head.pattern = star_pattern_t::single;
  head.stars = 1;
  head.fade = 0.3f;
  head.drag = 0.9f;
  head.trail = trail_t::long_trail;
  head.size_per_mm = 3.0f;
  comet.groups = {head};
  comet.colours = {"silver"};
  comet.trail_colour = {1.0f, 0.8f, 0.5f, 1.0f};
  lib.push_back(comet);

  effect_def_t mine;
  mine.name = "mine";
  mine.summary = "a cone of stars thrown up from the ground";
  mine.kind = effect_kind_t::mine;
  mine.caliber = {"caliber", 30, 150, 75, "mm"};
  star_group_def_t cone;
  // A script cannot ask for this pattern by name: parse_pattern accepts only the first four of its
  // table.
  cone.pattern = star_pattern_t::cone;
  cone.stars = 60;
  cone.cone_angle = 15.0f;
  cone.speed_spread = 0.45f;
  cone.fade = 0.4f;
  cone.drag = 0.9f;
  cone.trail = trail_t::short_trail;
  cone.size_per_mm = 1.5f;
  mine.groups = {cone};
  mine.colours = {"green"};
  lib.push_back(mine);

  effect_def_t candle;
  candle.name = "candle";
  candle.summary = "a roman candle: one tube firing its stars upward one after another";
  candle.kind = effect_kind_t::candle;
  candle.caliber = {"caliber", 20, 75, 30, "mm"};
  // Starts as the comet's head and keeps its single pattern, one star, 0.3 s of fade and drag of
  // 0.9. A change to `head` above therefore changes the candle too.
  star_group_def_t ball = head;
  ball.trail = trail_t::short_trail;
  ball.burn = 1.0f;
  ball.size_per_mm = 3.0f;
  candle.groups = {ball};
  // Shots and interval are written twice, as fields and as the defaults in `extra`. Keep the pairs
  // equal, here 8 and 0.6, because effect_default reports the one in `extra`.
  candle.shots = 8;
  candle.interval = 0.6;
  candle.extra = {{"shots", 1, 30, 8, ""}, {"interval", 0.1, 5, 0.6, "s"}};
  candle.colours = {"red", "green"};
  lib.push_back(candle);

  effect_def_t cake;
  cake.name = "cake";
  cake.summary = "a row of tubes fired in turn, straight up or as a fan";
  cake.kind = effect_kind_t::cake;
  cake.caliber = {"caliber", 20, 100, 30, "mm"};
  cake.shots = 10;
  cake.interval = 0.25;
  // Held by name and not by pointer, so a derived cake can name a user effect as well. The cake
  // has no star groups of its own; its stars come from this effect.
  cake.shot_effect = "comet";
  cake.extra = {{"shots", 1, 100, 10, ""}, {"interval", 0.05, 5, 0.25, "s"},
                {"fan", 0, 60, 0, "degrees"}};
  cake.colours = {"gold"};
  lib.push_back(cake);

  return lib;
}

// A plain character pointer lets the whole table be constexpr.
struct named_colour_t {
  const char* name;
  libgr::color3a_t colour;
};

// The channels are red, green, blue and alpha from 0 to 1. The size is part of the type, so a new
// colour needs the 16 raised as well. Names match exactly, in lower case.
constexpr std::array<named_colour_t, 16> named_colours{{
    {"red", {1.0f, 0.12f, 0.08f, 1.0f}},
    {"orange", {1.0f, 0.5f, 0.1f, 1.0f}},
    {"yellow", {1.0f, 0.9f, 0.2f, 1.0f}},
    {"gold", {1.0f, 0.72f, 0.3f, 1.0f}},
    {"green", {0.2f, 1.0f, 0.3f, 1.0f}},
    {"lime", {0.6f, 1.0f, 0.2f, 1.0f}},
    {"cyan", {0.2f, 0.9f, 1.0f, 1.0f}},
    {"aqua", {0.3f, 1.0f, 0.85f, 1.0f}},
    {"blue", {0.2f, 0.35f, 1.0f, 1.0f}},
    {"purple", {0.65f, 0.25f, 1.0f, 1.0f}},
    {"violet", {0.8f, 0.45f, 1.0f, 1.0f}},
    {"magenta", {1.0f, 0.2f, 0.8f, 1.0f}},
    {"pink", {1.0f, 0.5f, 0.65f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"silver", {0.85f, 0.88f, 0.95f, 1.0f}},
    {"amber", {1.0f, 0.6f, 0.0f, 1.0f}},
}};

// Gives 0 to 15, or -1 for any other character: both 'b' and 'B' give 11. The cast to unsigned
// char is needed because tolower is undefined for a negative char, which a byte outside ASCII can
// be.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The trail kind decides first, so an effect whose trail is switched to none gets 0 whatever its
// persistence says. After that an explicit value wins: kamuro gives 3.5, and a long trail without
// one gives 2.5.
float trail_persistence(const star_group_def_t& group) {
  if (group.trail == trail_t::none) return 0.0f;
  if (group.persistence > 0.0f) return group.persistence;
  return group.trail == trail_t::short_trail ? 0.8f : 2.5f;
}

// Built on the first call and never changed afterwards, so pointers into it stay valid for the
// whole run. The language makes this first initialisation happen once even with several threads.
const std::vector<effect_def_t>& effect_library() {
  static const std::vector<effect_def_t> library = make_library();
  return library;
}

// Searches the built-in effects only, with an exact match of case; null when there is none.
const effect_def_t* find_effect(std::string_view name) {
  for (const effect_def_t& e : effect_library())
    if (e.name == name) return &e;
  return nullptr;
}

// User effects are searched first, then the built-in ones. Null means that neither holds the name.
const effect_def_t* effect_set_t::find(std::string_view name) const {
  for (const effect_def_t& e : m_user)
    if (e.name == name) return &e;
  return find_effect(name);
}

// The strings are copies, so the list stays good when effects are added later. Built-in names come
// first.
std::vector<std::string> effect_set_t::names() const {
  std::vector<std::string> out;
  for (const effect_def_t& e : effect_library()) out.push_back(e.name);
  for (const effect_def_t& e : m_user) out.push_back(e.name);
  return out;
}

// Does not look for duplicates; the caller has to, as read_effect does. find returns the first
// match, so a second effect of the same name would never be reached.
void effect_set_t::add(effect_def_t effect) { m_user.push_back(std::move(effect)); }

// Looks only at the effect's own parameters, not at the shared ones. The pointer leads into
// `effect` and is good only as long as that object and its list are unchanged.
const effect_param_t* find_param(const effect_def_t& effect, std::string_view name) {
  for (const effect_param_t& p : effect.extra)
    if (p.name == name) return &p;
  return nullptr;
}

// Takes "#rrggbb" or a name from the table, and writes `colour` only on success, so a caller's
// preset value survives a failure.
bool parse_colour(std::string_view text, libgr::color3a_t& colour) {
  if (text.size() == 7 && text[0] == '#') {
    float c[3];
    for (int i = 0; i < 3; ++i) {
      // Each channel takes two digits starting at position 1: for i = 1 those are characters 3 and
      // 4. "#ff8000" gives 255, 128 and 0, which become 1.0, about 0.502 and 0.0.
      const int hi = hex_digit(text[1 + 2 * i]), lo = hex_digit(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) return false;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    colour = {c[0], c[1], c[2], 1.0f};
    return true;
  }
  for (const named_colour_t& n : named_colours)
    if (text == n.name) {
      colour = n.colour;
      return true;
    }
  return false;
}

// Feeds the suggestions for a misspelt colour, so it lists the names only and not the hex form.
std::vector<std::string> colour_names() {
  std::vector<std::string> names;
  for (const named_colour_t& n : named_colours) names.emplace_back(n.name);
  return names;
}

}  // namespace hokuva
