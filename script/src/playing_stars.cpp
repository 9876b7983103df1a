#include "playing_stars.h"

#include <algorithm>
#include <cmath>

#include "effect_builder.h"
#include "hokuva/show/show_physics.h"
#include "star_traits.h"

namespace hokuva {
namespace {

// Lines a trail is drawn with, over its whole persistence.
constexpr int trail_segments = 12;
// The light of a glittering trail's sparks between their flashes.
constexpr float glitter_low = 0.3f;

// A star's body: its first layer, timed from its shell's burst.
const powder_t* body_of(const fire_t& star) {
  if (star.powders.empty() || star.powders.front().delay != 0.0f || star.powders.front().films.empty())
    return nullptr;
  return &star.powders.front();
}

// Whether a body still burns at u seconds, walked as the evaluation walks it.
bool burning(const powder_t& p, float u) {
  for (const film_t& r : p.films) {
    if (r.duration >= u) return true;
    u = u - r.duration;
  }
  return false;
}

float burn_time(const powder_t& p) {
  float sum = 0.0f;
  for (const film_t& r : p.films) sum += r.duration;
  return sum;
}

// A square wave of `rate` flashes a second, lit first; a moment between two
// halves belongs to the earlier, as a colour ramp's end does to its ramp.
bool lit(float rate, float seconds) {
  const float half = std::max(0.0f, std::ceil(2.0f * seconds * rate) - 1.0f);
  return std::fmod(half, 2.0f) == 0.0f;
}

// A fixed spread of phases for a star's trail points: each glitters on its own.
float phase(std::size_t star, int k) {
  const float x = std::sin(static_cast<float>(star * 31 + static_cast<std::size_t>(k)) * 12.9898f) * 43758.547f;
  return x - std::floor(x);
}

// A star s seconds after its shell's burst at B, thrown with v, with the
// evaluation's operations for its body.
libgr::position3_t star_point(const libgr::position3_t& B, const libgr::direction3_t& v, float drag, float s) {
  const float F = std::pow(drag, s) * s;
  const float k1 = (0.5f * s) * gravity;
  return {B.x + v.x * F, B.y + v.y * F, B.z + (v.z + k1) * F};
}

}  // namespace

bool make_playing_shells(const shell_recipe_t& recipe, std::vector<firework_t>& out) {
  if (!recipe.effect) return false;
  shot_spec_t spec;
  static_cast<shot_params_t&>(spec) = recipe;
  spec.effect = recipe.effect.get();
  spec.shot_effect = recipe.shot_effect.get();
  spec.playing = true;
  built_shot_t built;
  std::string error;
  if (!build_shot(spec, built, error)) return false;
  for (firework_t& f : built.shells) out.push_back(std::move(f));
  return true;
}

void star_heads(const std::vector<firework_t>& shells, float t, primitive_t* heads, std::size_t count,
                std::vector<point_look_t>* looks) {
  std::size_t i = 0;
  for (const firework_t& f : shells) {
    if (f.launchtime >= t) continue;
    const float dt = t - f.launchtime;
    if (f.bursttime >= dt) {
      if (looks) looks->push_back({});
      ++i;
      continue;
    }
    const float tb = dt - f.bursttime;
    for (const fire_t& star : f.fires) {
      const powder_t* body = body_of(star);
      if (!body || !burning(*body, tb) || i >= count) continue;
      const star_traits_t traits = star_traits(star);
      const float flicker = traits.flicker > 0.0f && !lit(traits.flicker, tb) ? 0.0f : 1.0f;
      primitive_t& p = heads[i++];
      p.color.r *= flicker;
      p.color.g *= flicker;
      p.color.b *= flicker;
      if (looks) looks->push_back({1.0f, traits.persistence, flicker, 0.0f});
    }
  }
}

void star_trails(const std::vector<firework_t>& shells, float t, std::vector<trail_point_t>& out) {
  out.clear();
  std::size_t star_number = 0;
  for (const firework_t& f : shells) {
    if (f.launchtime >= t) continue;
    const float dt = t - f.launchtime;
    if (f.bursttime >= dt) continue;
    const float tb = dt - f.bursttime;
    const libgr::position3_t B = burst_point(f);
    for (const fire_t& star : f.fires) {
      ++star_number;
      const powder_t* body = body_of(star);
      if (!body) continue;
      const star_traits_t traits = star_traits(star);
      const float P = traits.persistence;
      if (!(P > 0.0f)) continue;
      // The youngest point: the star itself, or where it went out.
      const float life = burn_time(*body);
      const float young = std::min(tb, life), oldest = std::max(0.0f, tb - P);
      if (!(young > oldest)) continue;
      const libgr::direction3_t v{star.speed * star.direction.x, star.speed * star.direction.y,
                                  star.speed * star.direction.z};
      const float step = P / trail_segments;
      float s = young;
      libgr::position3_t at = star_point(B, v, body->drag, s);
      for (int k = 0; s > oldest; ++k) {
        const float back = std::max(oldest, s - step);
        const libgr::position3_t behind = star_point(B, v, body->drag, back);
        const float reach = s - back;
        const float fade = 1.0f - (tb - s) / P;
        const float glitter = traits.glitter > 0.0f && !lit(traits.glitter, t + phase(star_number, k) / traits.glitter)
                                  ? glitter_low
                                  : 1.0f;
        const float light = fade * glitter;
        trail_point_t p;
        p.point = {at, traits.trail_size,
                   {traits.trail_colour.r * light, traits.trail_colour.g * light, traits.trail_colour.b * light, 1.0f}};
        p.motion = {{(at.x - behind.x) / reach, (at.y - behind.y) / reach, (at.z - behind.z) / reach}, 0.0f};
        p.look = {0.0f, P, glitter, reach};
        out.push_back(p);
        s = back;
        at = behind;
      }
    }
  }
}

}  // namespace hokuva
