// Calibre to height and spread, the lift under the model's gravity and
// damping, and each star group's template to stars and layers.
#include "effect_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hokuva/script_physics.h"
#include "hokuva/shell_ballistics.h"
#include "star_patterns.h"

namespace hokuva {
namespace {

namespace physics = script_physics;
constexpr double degree = std::numbers::pi / 180.0;
constexpr libgr::color3a_t black{0.0f, 0.0f, 0.0f, 1.0f};
constexpr libgr::color3a_t shell_colour{1.0f, 0.7f, 0.4f, 1.0f};

// Sparks of a trail: how often one is left and how long it glows. A spark
// starts where its star is and would be thrown again with the star's start
// speed; a damping base of 0 holds it where it was left (0^s is 0 for any
// s > 0), so the sparks draw the star's path behind it.
struct trail_spec_t {
  float interval, life, size;
};
constexpr float spark_drag = 0.0f;

trail_spec_t trail_spec(trail_t trail) {
  if (trail == trail_t::short_trail) return {0.05f, 0.35f, 0.6f};
  return {1.0f / 16.0f, 1.2f, 0.6f};
}

double extra_value(const shot_spec_t& spec, const std::string& name) {
  for (const auto& [n, v] : spec.extra)
    if (n == name) return v;
  const effect_param_t* p = find_param(*spec.effect, name);
  return p ? p->fallback : 0.0;
}

std::vector<libgr::color3a_t> group_colours(const shot_spec_t& spec, const star_group_def_t& g) {
  if (g.colour == colour_source_t::trail) return {spec.effect->trail_colour};
  if (g.colour == colour_source_t::fixed) return {g.fixed_colour};
  if (!spec.colours.empty()) return spec.colours;
  std::vector<libgr::color3a_t> out;
  for (const std::string& name : spec.effect->colours) {
    libgr::color3a_t c{1, 1, 1, 1};
    parse_colour(name, c);
    out.push_back(c);
  }
  return out;
}

// One star's layers: the body's colour timeline, then its trail sparks.
std::vector<powder_t> star_layers(const star_group_def_t& g, const std::vector<libgr::color3a_t>& colours,
                                  const libgr::color3a_t& trail_colour, double caliber, double burn,
                                  double fade) {
  std::vector<powder_t> layers;
  powder_t body;
  body.delay = 0.0f;
  body.size = static_cast<float>(g.size_per_mm * caliber);
  body.drag = g.drag;
  const float part = static_cast<float>(burn / colours.size());
  for (const libgr::color3a_t& c : colours) body.films.push_back({part, c, c});
  body.films.push_back({static_cast<float>(fade), colours.back(), black});
  layers.push_back(body);
  if (g.trail == trail_t::none) return layers;
  const trail_spec_t t = trail_spec(g.trail);
  powder_t spark;
  spark.delay = t.interval;
  spark.size = body.size * t.size;
  spark.drag = spark_drag;
  spark.films.push_back({t.life, trail_colour, black});
  const unsigned sparks = static_cast<unsigned>(std::floor((burn + fade) / t.interval));
  layers.insert(layers.end(), sparks, spark);
  return layers;
}

unsigned star_count(const star_group_def_t& g, double caliber) {
  if (g.pattern == star_pattern_t::single) return 1;
  const double scale = std::clamp(caliber / 100.0, 0.5, 2.5);
  return std::max(4u, static_cast<unsigned>(std::lround(g.stars * scale)));
}

vec3_t mortar_axis(const shot_spec_t& spec) {
  const double a = spec.angle * degree, z = spec.azimuth * degree;
  return {std::sin(a) * std::sin(z), std::sin(a) * std::cos(z), std::cos(a)};
}

void add_stars(const shot_spec_t& spec, const star_group_def_t& g, double unit_speed, double burn,
               double fade, script_random_t& random, firework_t& shell) {
  pattern_frame_t frame;
  frame.axis = mortar_axis(spec);
  frame.tilt = extra_value(spec, "tilt");
  const unsigned n = star_count(g, spec.caliber);
  const std::vector<vec3_t> dirs = star_directions(g, n, frame, random);
  const std::vector<powder_t> layers =
      star_layers(g, group_colours(spec, g), spec.effect->trail_colour, spec.caliber, burn, fade);
  for (const vec3_t& d : dirs) {
    fire_t star;
    star.direction = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    star.speed = static_cast<float>(unit_speed * (1.0 - g.speed_spread * random.uniform()));
    star.powders = layers;
    shell.fires.push_back(std::move(star));
  }
}

bool build_aerial(const shot_spec_t& spec, script_random_t& random, built_shot_t& out,
                  std::string& error) {
  const double height = physics::burst_height_per_mm * spec.caliber;
  const double radius = 0.5 * physics::burst_diameter_per_mm * spec.caliber;
  lift_t lift;
  if (!solve_lift(height, physics::shell_drag, lift)) {
    error = "no lift reaches a burst height of " + std::to_string(std::lround(height)) + " m";
    return false;
  }
  const double horizontal = lift.speed * std::tan(spec.angle * degree);
  const double az = spec.azimuth * degree;
  firework_t shell;
  shell.launchtime = static_cast<float>(spec.effect_time - lift.time);
  shell.position = spec.at;
  shell.velocity = {static_cast<float>(horizontal * std::sin(az)),
                    static_cast<float>(horizontal * std::cos(az)), static_cast<float>(lift.speed)};
  shell.bursttime = static_cast<float>(lift.time);
  shell.size = static_cast<float>(2.0 * spec.caliber);
  shell.drag = static_cast<float>(physics::shell_drag);
  shell.color = shell_colour;
  const double S = std::pow(physics::shell_drag, lift.time) * lift.time;
  out.burst = {static_cast<float>(spec.at.x + shell.velocity.x * S),
               static_cast<float>(spec.at.y + shell.velocity.y * S),
               static_cast<float>(spec.at.z + flight_height(lift.speed, physics::shell_drag, lift.time))};
  out.prefire = lift.time;
  out.height = height;
  out.diameter = 2.0 * radius;
  out.lowest_star = out.burst.z;
  const double clearance = physics::ground_clearance_fraction * height;
  for (const star_group_def_t& g : spec.effect->groups) {
    // Burn shorter where a full burn would reach the ground.
    double burn = g.burn, fade = g.fade, speed = 0.0, lowest = 0.0;
    for (int i = 0; i < 60; ++i) {
      speed = g.reach * radius / reach_factor(g.drag, burn + fade);
      lowest = out.burst.z + lowest_drop(speed, g.drag, burn + fade);
      if (lowest >= clearance) break;
      burn *= 0.95;
      fade *= 0.95;
    }
    out.lowest_star = std::min(out.lowest_star, lowest);
    add_stars(spec, g, speed, burn, fade, random, shell);
  }
  out.shells.push_back(std::move(shell));
  return true;
}

// Comets and mines: stars thrown from the position itself, burning until
// the fastest tops out at the effect's height.
bool build_ground(const shot_spec_t& spec, script_random_t& random, built_shot_t& out,
                  std::string& error) {
  const double height = physics::ground_effect_height_per_mm * spec.caliber;
  firework_t shell;
  shell.launchtime = static_cast<float>(spec.effect_time);
  shell.position = spec.at;
  shell.velocity = {0.0f, 0.0f, 0.0f};
  shell.bursttime = 0.0f;
  shell.size = static_cast<float>(spec.caliber);
  shell.drag = static_cast<float>(physics::shell_drag);
  shell.color = shell_colour;
  const double cosine = std::cos(spec.angle * degree);
  double cone = 0.0;
  for (const star_group_def_t& g : spec.effect->groups) {
    cone = std::max(cone, static_cast<double>(g.cone_angle));
    lift_t lift;
    if (!solve_lift(height, g.drag, lift)) {
      error = "no star reaches a height of " + std::to_string(std::lround(height)) + " m";
      return false;
    }
    add_stars(spec, g, lift.speed / cosine, lift.time, g.fade, random, shell);
  }
  out.shells.push_back(std::move(shell));
  out.prefire = 0.0;
  out.burst = spec.at;
  out.height = height;
  out.diameter = 2.0 * height * std::tan(cone * degree);
  out.lowest_star = spec.at.z;
  return true;
}

}  // namespace

bool build_shot(const shot_spec_t& spec, built_shot_t& out, std::string& error) {
  out = {};
  script_random_t random(spec.seed);
  if (spec.effect->kind == effect_kind_t::aerial) return build_aerial(spec, random, out, error);
  return build_ground(spec, random, out, error);
}

}  // namespace hokuva
