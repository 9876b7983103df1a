#include "playing_stars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effect_builder.h"
#include "hokuva/show/show_physics.h"
#include "star_traits.h"

namespace hokuva {
namespace {

// Lines a trail is drawn with over its whole persistence: one about every
// trail_segment seconds of its path, within these bounds.
constexpr float trail_segment = 0.15f;
constexpr std::size_t least_segments = 4, most_segments = 12;
// The light of a glittering trail's sparks between their flashes.
constexpr float glitter_low = 0.3f;

// A star's body: its first layer, timed from its shell's burst.
const powder_t* body_of(const fire_t& star) {
  if (star.powders.empty() || star.powders.front().delay != 0.0f || star.powders.front().films.empty())
    return nullptr;
  return &star.powders.front();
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
  return (static_cast<std::int64_t>(half) & 1) == 0;
}

// A fixed spread of phases for a star's trail points: each glitters on its own.
float phase(std::size_t star, int k) {
  std::uint32_t h = static_cast<std::uint32_t>(star) * 0x9e3779b1u ^ static_cast<std::uint32_t>(k) * 0x85ebca6bu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// The times along a trail, and the factors of the body's rule at each
// (p = B + v F with z gaining k1 F), shared by every star of a shell with
// the same damping and the same stretch of path glowing.
}  // namespace

struct star_trails_t::trail_times_t {
  float drag = -1.0f, now = 0.0f, young = 0.0f, oldest = 0.0f, persistence = 0.0f;
  std::vector<float> s, F, k1, inverse_reach, fade;
  void make(float d, float tb, float y, float o, float p) {
    if (d == drag && tb == now && y == young && o == oldest && p == persistence) return;
    drag = d;
    now = tb;
    young = y;
    oldest = o;
    persistence = p;
    s.clear();
    F.clear();
    k1.clear();
    inverse_reach.clear();
    fade.clear();
    const float step = p / static_cast<float>(std::clamp<std::size_t>(
                               static_cast<std::size_t>(std::ceil(p / trail_segment)), least_segments, most_segments));
    for (float at = y;; at = std::max(o, at - step)) {
      s.push_back(at);
      F.push_back(std::pow(d, at) * at);
      k1.push_back((0.5f * at) * gravity);
      fade.push_back(1.0f - (tb - at) / p);
      if (s.size() > 1) inverse_reach.push_back(1.0f / (s[s.size() - 2] - at));
      if (!(at > o) || s.size() > most_segments + 1) break;
    }
  }
};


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

void star_trails_t::heads(float t, primitive_t* heads, std::size_t count, std::vector<point_look_t>* looks) const {
  std::size_t i = 0;
  for (const shell_t& f : m_shells) {
    if (f.launchtime >= t) continue;
    const float dt = t - f.launchtime;
    if (f.bursttime >= dt) {
      if (looks) looks->push_back({});
      ++i;
      continue;
    }
    const float tb = dt - f.bursttime;
    for (std::uint32_t h = f.star_begin; h != f.star_end; ++h) {
      const head_t& star = m_heads[h];
      if (star.traits == UINT32_MAX || i >= count) continue;
      // Whether its body still burns at tb, walked as the evaluation walks it.
      float u = tb;
      bool burns = false;
      for (std::uint32_t k = star.burn_begin, end = k + star.burn_count; k != end; ++k) {
        if (m_burns[k] >= u) {
          burns = true;
          break;
        }
        u = u - m_burns[k];
      }
      if (!burns) continue;
      const star_traits_t& traits = m_traits[star.traits];
      const float flicker = traits.flicker > 0.0f && !lit(traits.flicker, tb) ? 0.0f : 1.0f;
      primitive_t& p = heads[i++];
      if (flicker != 1.0f) {
        p.color.r *= flicker;
        p.color.g *= flicker;
        p.color.b *= flicker;
      }
      if (looks) looks->push_back({1.0f, traits.persistence, flicker, 0.0f});
    }
  }
}

star_trails_t::star_trails_t() : m_times(std::make_unique<trail_times_t>()) {}
star_trails_t::~star_trails_t() = default;
star_trails_t::star_trails_t(star_trails_t&&) noexcept = default;
star_trails_t& star_trails_t::operator=(star_trails_t&&) noexcept = default;

void star_trails_t::reset(const std::vector<firework_t>& shells) {
  m_stars.clear();
  m_traits.clear();
  m_shells.clear();
  m_heads.clear();
  m_burns.clear();
  std::size_t star_number = 0;
  for (const firework_t& f : shells) {
    const libgr::position3_t B = burst_point(f);
    m_shells.push_back({f.launchtime, f.bursttime, static_cast<std::uint32_t>(m_heads.size()), 0});
    for (const fire_t& star : f.fires) {
      ++star_number;
      const powder_t* body = body_of(star);
      if (!body) {
        m_heads.push_back({0, 0, UINT32_MAX});
        continue;
      }
      const star_traits_t traits = star_traits(star);
      const std::uint32_t head_traits = add_traits(traits);
      m_heads.push_back({static_cast<std::uint32_t>(m_burns.size()), static_cast<std::uint32_t>(body->films.size()),
                         head_traits});
      for (const film_t& r : body->films) m_burns.push_back(r.duration);
      if (!(traits.persistence > 0.0f)) continue;
      trailing_t r;
      r.launchtime = f.launchtime;
      r.bursttime = f.bursttime;
      r.burst = B;
      r.velocity = {star.speed * star.direction.x, star.speed * star.direction.y, star.speed * star.direction.z};
      r.drag = body->drag;
      r.life = burn_time(*body);
      r.traits = head_traits;
      r.number = static_cast<std::uint32_t>(star_number);
      m_stars.push_back(r);
    }
    m_shells.back().star_end = static_cast<std::uint32_t>(m_heads.size());
  }
}

// The stars of a group share their traits: one record while they repeat.
std::uint32_t star_trails_t::add_traits(const star_traits_t& traits) {
  const auto same = [&](const star_traits_t& o) {
    return o.persistence == traits.persistence && o.flicker == traits.flicker && o.glitter == traits.glitter &&
           o.trail_size == traits.trail_size && o.trail_colour.r == traits.trail_colour.r &&
           o.trail_colour.g == traits.trail_colour.g && o.trail_colour.b == traits.trail_colour.b &&
           o.trail_colour.a == traits.trail_colour.a;
  };
  if (m_traits.empty() || !same(m_traits.back())) m_traits.push_back(traits);
  return static_cast<std::uint32_t>(m_traits.size() - 1);
}

void star_trails_t::at(float t, std::vector<primitive_t>& points, std::vector<point_look_t>& looks,
                       std::vector<motion_t>& motion) {
  trail_times_t& times = *m_times;
  for (const trailing_t& r : m_stars) {
    if (r.launchtime >= t) continue;
    const float dt = t - r.launchtime;
    if (r.bursttime >= dt) continue;
    const float tb = dt - r.bursttime;
    const star_traits_t& traits = m_traits[r.traits];
    const float P = traits.persistence;
    // The youngest point: the star itself, or where it went out.
    const float young = std::min(tb, r.life), oldest = std::max(0.0f, tb - P);
    if (!(young > oldest)) continue;
    times.make(r.drag, tb, young, oldest, P);
    const libgr::position3_t& B = r.burst;
    const libgr::direction3_t& v = r.velocity;
    const auto point = [&](std::size_t k) {
      const float F = times.F[k];
      return libgr::position3_t{B.x + v.x * F, B.y + v.y * F, B.z + (v.z + times.k1[k]) * F};
    };
    const std::size_t n = times.s.size() - 1;
    // Each point of a glittering trail flashes in a phase of its own.
    const float base = traits.glitter > 0.0f ? t * traits.glitter + phase(r.number, 0) : 0.0f;
    libgr::position3_t at = point(0);
    for (std::size_t k = 0; k < n; ++k) {
      const libgr::position3_t behind = point(k + 1);
      const float over = times.inverse_reach[k];
      // Without a branch: the flashes come as a coin falls.
      const float x = base + 0.618034f * static_cast<float>(k);
      const float dark = traits.glitter > 0.0f ? static_cast<float>(static_cast<std::int64_t>(std::floor(2.0f * x)) & 1) : 0.0f;
      const float glitter = 1.0f - (1.0f - glitter_low) * dark;
      const float light = times.fade[k] * glitter;
      points.push_back({at, traits.trail_size,
                        {traits.trail_colour.r * light, traits.trail_colour.g * light, traits.trail_colour.b * light, 1.0f}});
      motion.push_back({{(at.x - behind.x) * over, (at.y - behind.y) * over, (at.z - behind.z) * over}, 0.0f});
      looks.push_back({0.0f, P, glitter, times.s[k] - times.s[k + 1]});
      at = behind;
    }
  }
}

}  // namespace hokuva
