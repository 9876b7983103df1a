#pragma once
// What the recipe player draws of a star that the show model has no record
// for: how long its trail glows, its strobe and its trail's glitter. A shot
// made for playing carries them on each star as one extra layer that never
// burns (its delay is infinite, so no evaluation of the show model draws
// it); show files never hold one.
#include <cmath>
#include <limits>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

struct star_traits_t {
  float persistence = 0.0f;  // seconds its trail glows behind it
  float flicker = 0.0f;      // flashes a second of the star itself
  float glitter = 0.0f;      // flashes a second of its trail
  float trail_size = 0.0f;
  libgr::color3a_t trail_colour{};
};

inline powder_t traits_layer(const star_traits_t& s) {
  powder_t p;
  p.delay = std::numeric_limits<float>::infinity();
  p.size = s.trail_size;
  p.drag = s.persistence;
  p.films.push_back({s.glitter, s.trail_colour, {s.flicker, 0.0f, 0.0f, 0.0f}});
  return p;
}

// A star's traits: none when it carries no traits layer.
inline star_traits_t star_traits(const fire_t& star) {
  star_traits_t s;
  if (star.powders.empty()) return s;
  const powder_t& p = star.powders.back();
  if (!std::isinf(p.delay) || p.films.size() != 1) return s;
  s.persistence = p.drag;
  s.trail_size = p.size;
  s.glitter = p.films[0].duration;
  s.trail_colour = p.films[0].from;
  s.flicker = p.films[0].to.r;
  return s;
}

}  // namespace hokuva
