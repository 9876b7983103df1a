// Calibre to height and spread, the lift under the model's gravity and
// damping, and each star group's template to stars and layers. What the
// model has no record for (a star that splits, a later break, a palm's
// trunk) becomes further shells that start where and when the star or
// shell they continue is, with its velocity.
#include "effect_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hokuva/script/script_physics.h"
#include "hokuva/script/shell_ballistics.h"
#include "star_motion.h"
#include "star_patterns.h"
#include "star_traits.h"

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

vec3_t to_vec(const libgr::position3_t& p) { return {p.x, p.y, p.z}; }
libgr::position3_t to_position(const vec3_t& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
libgr::direction3_t to_direction(const vec3_t& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
vec3_t to_vec(const libgr::direction3_t& v) { return {v.x, v.y, v.z}; }
double length(const vec3_t& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double extra_value(const shot_spec_t& spec, const std::string& name) {
  for (const auto& [n, v] : spec.extra)
    if (n == name) return v;
  const effect_param_t* p = find_param(*spec.effect, name);
  return p ? p->fallback : 0.0;
}

std::vector<libgr::color3a_t> effect_colours(const shot_spec_t& spec) {
  if (!spec.colours.empty()) return spec.colours;
  std::vector<libgr::color3a_t> out;
  for (const std::string& name : spec.effect->colours) {
    libgr::color3a_t c{1, 1, 1, 1};
    parse_colour(name, c);
    out.push_back(c);
  }
  return out;
}

std::vector<libgr::color3a_t> group_colours(const shot_spec_t& spec, const star_group_def_t& g) {
  if (g.colour == colour_source_t::trail) return {spec.effect->trail_colour};
  if (g.colour == colour_source_t::fixed) return {g.fixed_colour};
  return effect_colours(spec);
}

// Ramps of `duration` seconds from `from` to `to`; with a flicker rate, the
// same time cut into lit and dark halves of each period.
void add_films(std::vector<film_t>& films, float duration, const libgr::color3a_t& from,
               const libgr::color3a_t& to, float flicker) {
  if (flicker <= 0.0f || duration <= 0.0f) {
    films.push_back({duration, from, to});
    return;
  }
  const float half = 0.5f / flicker;
  const unsigned halves = std::max(1u, static_cast<unsigned>(std::lround(duration / half)));
  for (unsigned i = 0; i < halves; ++i) {
    const float w0 = static_cast<float>(i) / halves, w1 = static_cast<float>(i + 1) / halves;
    const auto mix = [&](float w) {
      return libgr::color3a_t{from.r + (to.r - from.r) * w, from.g + (to.g - from.g) * w,
                              from.b + (to.b - from.b) * w, 1.0f};
    };
    if (i % 2 == 0)
      films.push_back({half, mix(w0), mix(w1)});
    else
      films.push_back({half, black, black});
  }
}

struct star_look_t {
  std::vector<libgr::color3a_t> colours;
  libgr::color3a_t trail_colour;
  float size = 1.0f, drag = 0.7f, flicker = 0.0f, trail_flicker = 0.0f;
  trail_t trail = trail_t::none;
  float persistence = 0.0f;  // seconds the trail glows, as played
  bool playing = false;      // made for the recipe player (shot_spec_t)
};

// One star's layers: the body's colour timeline, then its trail sparks.
std::vector<powder_t> star_layers(const star_look_t& look, double burn, double fade) {
  std::vector<powder_t> layers;
  powder_t body;
  body.delay = 0.0f;
  body.size = look.size;
  body.drag = look.drag;
  const float part = static_cast<float>(burn / look.colours.size());
  // Played, a star burns steady and its flicker is worked out at show time.
  const float flicker = look.playing ? 0.0f : look.flicker;
  for (const libgr::color3a_t& c : look.colours) add_films(body.films, part, c, c, flicker);
  if (fade > 0.0) add_films(body.films, static_cast<float>(fade), look.colours.back(), black, flicker);
  layers.push_back(body);
  const trail_spec_t t = trail_spec(look.trail);
  if (look.playing) {
    if (look.trail == trail_t::none && look.flicker <= 0.0f) return layers;
    star_traits_t traits;
    traits.persistence = look.trail == trail_t::none ? 0.0f : look.persistence;
    traits.flicker = look.flicker;
    traits.glitter = look.trail_flicker;
    traits.trail_size = body.size * t.size;
    traits.trail_colour = look.trail_colour;
    layers.push_back(traits_layer(traits));
    return layers;
  }
  if (look.trail == trail_t::none) return layers;
  powder_t spark;
  spark.delay = t.interval;
  spark.size = body.size * t.size;
  spark.drag = spark_drag;
  add_films(spark.films, t.life, look.trail_colour, black, look.trail_flicker);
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

firework_t bare_shell(double time, const vec3_t& at, const vec3_t& velocity, double drag,
                      float size) {
  firework_t shell;
  shell.launchtime = static_cast<float>(time);
  shell.position = to_position(at);
  shell.velocity = to_direction(velocity);
  shell.bursttime = 0.0f;
  shell.size = size;
  shell.drag = static_cast<float>(drag);
  shell.color = shell_colour;
  return shell;
}

fire_t make_fire(const vec3_t& velocity, std::vector<powder_t> layers) {
  fire_t star;
  const double speed = length(velocity);
  const vec3_t d = speed > 0.0 ? vec3_t{velocity[0] / speed, velocity[1] / speed, velocity[2] / speed}
                               : vec3_t{0, 0, 1};
  star.direction = to_direction(d);
  star.speed = static_cast<float>(speed);
  star.powders = std::move(layers);
  return star;
}

// The pieces a star splits into, and theirs in turn for a fish: each a
// shell of its own at the star's place and time, moving on with its
// velocity plus a sideways kick.
void add_pieces(const star_group_def_t& g, const star_look_t& look, const vec3_t& from,
                const vec3_t& v, double start, double start_speed, unsigned depth,
                script_random_t& random, std::vector<firework_t>& out) {
  const star_state_t at = star_at(from, v, look.drag, g.split);
  const double time = start + g.split;
  vec3_t heading = at.velocity;
  if (length(heading) < 1e-9) heading = {0, 0, 1};
  const double l = length(heading);
  heading = {heading[0] / l, heading[1] / l, heading[2] / l};
  pattern_frame_t frame;
  frame.axis = heading;
  const std::vector<vec3_t> sides = side_directions(heading, g.pieces, random);
  const bool last = depth + 1 >= g.splits;
  star_look_t piece = look;
  piece.size = look.size * g.piece_size;
  if (g.piece_burn < 0.2f) piece.trail = trail_t::none;
  const double burn = last ? g.piece_burn : g.split, fade = last ? g.piece_fade : 0.0;
  firework_t shell = bare_shell(time, at.position, at.velocity, look.drag, 0.0f);
  std::vector<vec3_t> velocities;
  for (const vec3_t& s : sides) {
    vec3_t pv;
    for (int i = 0; i < 3; ++i) pv[i] = at.velocity[i] + g.kick * start_speed * s[i];
    velocities.push_back(pv);
    shell.fires.push_back(make_fire(pv, star_layers(piece, burn, fade)));
  }
  out.push_back(std::move(shell));
  if (last) return;
  for (const vec3_t& pv : velocities)
    add_pieces(g, look, at.position, pv, time, start_speed, depth + 1, random, out);
}

// A star thrown from `from` at `start` that stops going across `after`
// seconds later: a shell of its own at that place and time, its star
// falling on with only the downward part of its velocity for the rest of
// its burn.
void add_fall(const star_look_t& look, const vec3_t& from, const vec3_t& v, double start, double after,
              double burn, double fade, std::vector<firework_t>& more) {
  const star_state_t at = star_at(from, v, look.drag, after);
  firework_t shell = bare_shell(start + after, at.position, {0, 0, 0}, look.drag, 0.0f);
  // One still rising stalls there and falls from rest.
  shell.fires.push_back(make_fire({0.0, 0.0, std::min(at.velocity[2], 0.0)}, star_layers(look, burn, fade)));
  more.push_back(std::move(shell));
}

star_look_t group_look(const shot_spec_t& spec, const star_group_def_t& g) {
  star_look_t look;
  look.colours = group_colours(spec, g);
  look.trail_colour = spec.effect->trail_colour;
  look.size = static_cast<float>(g.size_per_mm * spec.caliber);
  look.drag = g.drag;
  look.flicker = g.flicker;
  look.trail_flicker = g.trail_flicker;
  look.trail = g.trail;
  look.persistence = trail_persistence(g);
  look.playing = spec.playing;
  return look;
}

// The stars of a group, thrown from `burst` at `time`: into `shell`, and
// the shells of their pieces into `more`.
void add_stars(const shot_spec_t& spec, const star_group_def_t& g, double unit_speed, double burn,
               double fade, const vec3_t& burst, double time, script_random_t& random,
               firework_t& shell, std::vector<firework_t>& more) {
  pattern_frame_t frame;
  frame.axis = mortar_axis(spec);
  frame.tilt = extra_value(spec, "tilt");
  frame.azimuth = spec.azimuth;
  const unsigned n = star_count(g, spec.caliber);
  const std::vector<vec3_t> dirs = star_directions(g, n, frame, random);
  const star_look_t look = group_look(spec, g);
  const bool splits = g.split > 0.0f && g.pieces > 0;
  const bool falls = !splits && g.fall > 0.0f && g.fall < burn;
  const double first_burn = splits ? g.split : falls ? g.fall : burn;
  const std::vector<powder_t> layers = star_layers(look, first_burn, splits || falls ? 0.0 : fade);
  for (const vec3_t& d : dirs) {
    const double speed = unit_speed * (1.0 - g.speed_spread * random.uniform());
    const vec3_t v{d[0] * speed, d[1] * speed, d[2] * speed};
    fire_t star;
    star.direction = to_direction(d);
    star.speed = static_cast<float>(speed);
    star.powders = layers;
    shell.fires.push_back(std::move(star));
    if (splits) add_pieces(g, look, burst, v, time, speed, 0, random, more);
    if (falls) add_fall(look, burst, v, time, g.fall, burn - g.fall, fade, more);
  }
}

// The burst height for a lift of a given time.
bool height_for_lift(double time, double& height) {
  double lo = 0.5, hi = 3000.0;
  lift_t lift;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (solve_lift(mid, physics::shell_drag, lift) && lift.time < time)
      lo = mid;
    else
      hi = mid;
  }
  height = 0.5 * (lo + hi);
  return solve_lift(height, physics::shell_drag, lift) && std::fabs(lift.time - time) < 0.01;
}

// The star speed that takes a group to `reach` metres within its burn,
// shortened where a full burn would reach the ground.
struct group_timing_t {
  double speed = 0.0, burn = 0.0, fade = 0.0, lowest = 0.0;
};
group_timing_t group_timing(const star_group_def_t& g, double reach, double burst_z,
                            double clearance) {
  group_timing_t t{0.0, g.burn, g.fade, 0.0};
  // A star that splits keeps its timing; its pieces fly on for their own
  // lives, so it is thrown slower where they would reach the ground.
  const double split_life = g.split > 0.0f ? g.split * g.splits + g.piece_burn + g.piece_fade : 0.0;
  double scale = 1.0;
  for (int i = 0; i < 60; ++i) {
    // A star that falls reaches across until it stops, then drops for the
    // rest of its burn.
    const bool falls = g.split <= 0.0f && g.fall > 0.0f && g.fall < t.burn;
    const double span = g.split > 0.0f ? g.split : falls ? g.fall : t.burn + t.fade;
    t.speed = scale * g.reach * reach / reach_factor(g.drag, span);
    const double fastest = g.split > 0.0f ? t.speed * (1.0 + g.kick * g.splits) : t.speed;
    t.lowest = burst_z + lowest_drop(fastest, g.drag, std::max({span, split_life, falls ? t.burn + t.fade : 0.0}));
    if (t.lowest >= clearance) break;
    if (g.split > 0.0f) {
      scale *= 0.95;
    } else {
      t.burn *= 0.95;
      t.fade *= 0.95;
    }
  }
  return t;
}

// Seconds from a group's burst until its last point (star, piece or trail
// spark) goes out, at most: a flickering ramp list may run half a period over.
double group_life(const star_group_def_t& g, double burn, double fade) {
  const bool splits = g.split > 0.0f && g.pieces > 0;
  double life = splits ? g.split * g.splits + g.piece_burn + g.piece_fade : burn + fade;
  if (g.trail != trail_t::none) life += std::max<double>(trail_spec(g.trail).life, trail_persistence(g));
  if (g.flicker > 0.0f) life += 0.5 / g.flicker;
  if (g.trail_flicker > 0.0f) life += 0.5 / g.trail_flicker;
  return life + 0.25;
}

bool build_aerial(const shot_spec_t& spec, script_random_t& random, built_shot_t& out,
                  std::string& error, bool make_stars) {
  const effect_def_t& e = *spec.effect;
  double height = physics::burst_height_per_mm * spec.caliber;
  if (e.lift > 0.0 && !height_for_lift(e.lift, height)) {
    error = "no lift takes " + std::to_string(e.lift) + " s to its burst";
    return false;
  }
  const double radius = e.radius > 0.0 ? e.radius : 0.5 * physics::burst_diameter_per_mm * spec.caliber;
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
  const vec3_t burst = to_vec(out.burst);
  std::vector<firework_t> more;
  double main_speed = 0.0;
  out.end = spec.effect_time + (e.trunk ? trail_spec(trail_t::long_trail).life + 0.25 : 0.0);
  for (const star_group_def_t& g : e.groups) {
    const group_timing_t t = group_timing(g, radius, out.burst.z, clearance);
    if (&g == &e.groups.front()) main_speed = t.speed;
    out.lowest_star = std::min(out.lowest_star, t.lowest);
    out.end = std::max(out.end, spec.effect_time + group_life(g, t.burn, t.fade));
    if (make_stars)
      add_stars(spec, g, t.speed, t.burn, t.fade, burst, spec.effect_time, random, shell, more);
  }
  if (e.breaks.count > 1 && !e.groups.empty()) {
    const star_group_def_t& g = e.groups.front();
    out.end = std::max(out.end, spec.effect_time + e.breaks.interval * (e.breaks.count - 1) +
                                    group_life(g, g.burn, g.fade));
  }
  if (!make_stars) return true;
  if (e.trunk) {
    // A star thrown as the shell is, with the shell's damping, flies the
    // shell's own path: its sparks draw the rising trunk.
    star_look_t look;
    look.colours = {e.trail_colour};
    look.trail_colour = e.trail_colour;
    look.size = static_cast<float>(0.8 * spec.caliber);
    look.drag = shell.drag;
    look.trail = trail_t::long_trail;
    look.persistence = 1.0f;
    look.playing = spec.playing;
    const vec3_t v = to_vec(shell.velocity);
    firework_t trunk = bare_shell(shell.launchtime, to_vec(spec.at), v, shell.drag, 0.0f);
    trunk.fires.push_back(make_fire(v, star_layers(look, lift.time, 0.0)));
    more.push_back(std::move(trunk));
  }
  if (e.breaks.count > 1 && !e.groups.empty()) {
    // The inner shell drifts up slowly from the first break, glowing dimly,
    // and each later break bursts where it is by then.
    const star_group_def_t& g = e.groups.front();
    const double span = e.breaks.interval * (e.breaks.count - 1);
    const vec3_t drift{0.0, 0.0, 0.12 * main_speed};
    star_look_t carrier;
    carrier.colours = {{0.35f, 0.25f, 0.15f, 1.0f}};
    carrier.size = static_cast<float>(0.5 * spec.caliber);
    carrier.drag = physics::shell_drag;
    carrier.playing = spec.playing;
    shell.fires.push_back(make_fire(drift, star_layers(carrier, span, 0.0)));
    const std::vector<libgr::color3a_t> colours = effect_colours(spec);
    double scale = 1.0;
    for (unsigned k = 1; k < e.breaks.count; ++k) {
      scale *= e.breaks.shrink;
      const double dt = e.breaks.interval * k;
      const star_state_t at = star_at(burst, drift, physics::shell_drag, dt);
      firework_t part = bare_shell(spec.effect_time + dt, at.position, at.velocity,
                                   physics::shell_drag, 0.0f);
      shot_spec_t sub = spec;
      sub.colours = {colours[k % colours.size()]};
      const group_timing_t t = group_timing(g, radius * scale, at.position[2], clearance);
      add_stars(sub, g, t.speed, t.burn, t.fade, at.position, spec.effect_time + dt, random, part,
                more);
      more.push_back(std::move(part));
    }
  }
  out.shells.push_back(std::move(shell));
  for (firework_t& f : more) out.shells.push_back(std::move(f));
  return true;
}

// Comets, mines and each shot of a candle: stars thrown from the position
// itself, burning until the fastest tops out at the effect's height.
bool build_ground(const shot_spec_t& spec, script_random_t& random, built_shot_t& out,
                  std::string& error, bool make_stars) {
  const double height = physics::ground_effect_height_per_mm * spec.caliber;
  const bool candle = spec.effect->kind == effect_kind_t::candle;
  const unsigned shots = candle ? static_cast<unsigned>(extra_value(spec, "shots")) : 1;
  const double interval = candle ? extra_value(spec, "interval") : 0.0;
  const double cosine = std::cos(spec.angle * degree);
  const std::vector<libgr::color3a_t> colours = effect_colours(spec);
  double cone = 0.0;
  out.end = spec.effect_time;
  for (unsigned i = 0; i < shots; ++i) {
    const double time = spec.effect_time + interval * i;
    firework_t shell = bare_shell(time, to_vec(spec.at), {0, 0, 0}, physics::shell_drag,
                                  static_cast<float>(spec.caliber));
    std::vector<firework_t> more;
    shot_spec_t one = spec;
    if (candle) one.colours = {colours[i % colours.size()]};
    for (const star_group_def_t& g : spec.effect->groups) {
      cone = std::max(cone, static_cast<double>(g.cone_angle));
      lift_t lift;
      if (!solve_lift(height, g.drag, lift)) {
        error = "no star reaches a height of " + std::to_string(std::lround(height)) + " m";
        return false;
      }
      const double burn = candle ? std::min<double>(g.burn, lift.time) : lift.time;
      out.end = std::max(out.end, time + group_life(g, burn, g.fade));
      if (make_stars)
        add_stars(one, g, lift.speed / cosine, burn, g.fade, to_vec(spec.at), time, random, shell,
                  more);
    }
    if (!make_stars) continue;
    out.shells.push_back(std::move(shell));
    for (firework_t& f : more) out.shells.push_back(std::move(f));
  }
  out.prefire = 0.0;
  out.burst = spec.at;
  out.height = height;
  out.diameter = 2.0 * height * std::tan(cone * degree);
  out.lowest_star = spec.at.z;
  return true;
}

// A cake: its tubes fire in turn, each a shot of its tube effect, upright
// or fanned evenly from -fan to +fan across the row.
bool build_cake(const shot_spec_t& spec, built_shot_t& out, std::string& error, bool make_stars) {
  if (!spec.shot_effect || spec.shot_effect->kind == effect_kind_t::cake) {
    error = "a cake's tubes need an effect that is not a cake";
    return false;
  }
  const unsigned shots = static_cast<unsigned>(extra_value(spec, "shots"));
  const double interval = extra_value(spec, "interval"), fan = extra_value(spec, "fan");
  const effect_def_t& tube = *spec.shot_effect;
  double end = spec.effect_time;
  for (unsigned i = 0; i < shots; ++i) {
    shot_spec_t one;
    one.effect = &tube;
    one.caliber = std::clamp(spec.caliber, tube.caliber.low, tube.caliber.high);
    one.colours = spec.colours;
    const double angle = shots > 1 ? -fan + 2.0 * fan * i / (shots - 1) : 0.0;
    one.angle = std::fabs(angle);
    one.azimuth = std::fmod(spec.azimuth + (angle < 0.0 ? 270.0 : 90.0), 360.0);
    one.at = spec.at;
    one.seed = spec.seed + i;
    one.playing = spec.playing;
    built_shot_t built;
    one.effect_time = spec.effect_time + interval * i;
    if (!build_shot(one, built, error, make_stars)) return false;
    end = std::max(end, built.end + built.prefire);
    // Aerial tubes: the row fires on time, each shell bursting after its lift.
    for (firework_t& f : built.shells) {
      f.launchtime += static_cast<float>(built.prefire);
      out.shells.push_back(std::move(f));
    }
    if (i == 0) out = {std::move(out.shells), 0.0, 0.0, built.burst, built.height, built.diameter, built.lowest_star};
  }
  out.prefire = 0.0;
  out.end = end;
  return true;
}

}  // namespace

bool build_shot(const shot_spec_t& spec, built_shot_t& out, std::string& error, bool make_stars) {
  out = {};
  script_random_t random(spec.seed);
  switch (spec.effect->kind) {
    case effect_kind_t::aerial:
      return build_aerial(spec, random, out, error, make_stars);
    case effect_kind_t::cake:
      return build_cake(spec, out, error, make_stars);
    default:
      return build_ground(spec, random, out, error, make_stars);
  }
}

}  // namespace hokuva
