// The effects a script can name. Each entry is data only: the expansion
// into shells reads these templates and nothing else.
#include "hokuva/effect_library.h"

#include <array>
#include <cctype>

namespace hokuva {
namespace {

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

std::vector<effect_def_t> make_library() {
  std::vector<effect_def_t> lib;

  effect_def_t peony;
  peony.name = "peony";
  peony.summary = "a round break of coloured stars without tails";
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
  willow.colours = {"gold"};
  willow.trail_colour = {0.9f, 0.6f, 0.25f, 1.0f};
  lib.push_back(willow);

  effect_def_t ring;
  ring.name = "ring";
  ring.summary = "stars on one circle; tilt 0 faces south, 90 lies flat";
  ring.groups = {sphere(48, 2.2f, 0.5f, 0.7f, trail_t::none)};
  ring.groups[0].pattern = star_pattern_t::ring;
  ring.groups[0].jitter = 0.0f;
  ring.groups[0].speed_spread = 0.0f;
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
  palm.groups[0].speed_spread = 0.5f;
  palm.groups[0].jitter = 1.0f;
  palm.colours = {"gold"};
  lib.push_back(palm);

  effect_def_t horsetail;
  horsetail.name = "horsetail";
  horsetail.summary = "heavy tailed stars thrown up a short way that then fall like a waterfall";
  horsetail.groups = {sphere(50, 5.5f, 1.0f, 0.82f, trail_t::long_trail)};
  horsetail.groups[0].pattern = star_pattern_t::half_sphere;
  horsetail.groups[0].reach = 0.6f;
  horsetail.colours = {"gold"};
  lib.push_back(horsetail);

  effect_def_t diadem;
  diadem.name = "diadem";
  diadem.summary = "a peony around a still cluster of white stars";
  star_group_def_t pistil = sphere(40, 2.2f, 0.6f, 0.7f, trail_t::none);
  pistil.reach = 0.15f;
  pistil.colour = colour_source_t::fixed;
  pistil.fixed_colour = {1.0f, 1.0f, 1.0f, 1.0f};
  diadem.groups = {sphere(110, 2.2f, 0.6f, 0.7f, trail_t::none), pistil};
  diadem.colours = {"green"};
  lib.push_back(diadem);

  effect_def_t comet;
  comet.name = "comet";
  comet.summary = "one bright star rising from its position with a spark trail";
  comet.kind = effect_kind_t::comet;
  comet.caliber = {"caliber", 20, 100, 50, "mm"};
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

  return lib;
}

struct named_colour_t {
  const char* name;
  libgr::color3a_t colour;
};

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

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const std::vector<effect_def_t>& effect_library() {
  static const std::vector<effect_def_t> library = make_library();
  return library;
}

const effect_def_t* find_effect(std::string_view name) {
  for (const effect_def_t& e : effect_library())
    if (e.name == name) return &e;
  return nullptr;
}

const effect_param_t* find_param(const effect_def_t& effect, std::string_view name) {
  for (const effect_param_t& p : effect.extra)
    if (p.name == name) return &p;
  return nullptr;
}

bool parse_colour(std::string_view text, libgr::color3a_t& colour) {
  if (text.size() == 7 && text[0] == '#') {
    float c[3];
    for (int i = 0; i < 3; ++i) {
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

std::vector<std::string> colour_names() {
  std::vector<std::string> names;
  for (const named_colour_t& n : named_colours) names.emplace_back(n.name);
  return names;
}

}  // namespace hokuva
