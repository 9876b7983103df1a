#pragma once
// A star's size on the screen in the night look, as sprite.vert.glsl sizes
// it, for the work done off the GPU around the sprites.
#include <algorithm>
#include <cmath>

#include "hokuva/night_settings.h"

namespace hokuva {

struct night_sprite_size_t {
  float diameter;  // the perspective core diameter in pixels
  float clamped;   // that diameter within the settings' range
  float core;      // core radius in pixels
  float halo;      // halo radius in pixels
};

// The size of a star of show size size whose clip w is clip_w, under a
// projection whose x scale is projection_scale, in a picture width pixels wide.
inline night_sprite_size_t night_sprite_size(float size, float clip_w, float projection_scale, float width,
                                             const night_settings_t& settings) {
  night_sprite_size_t s{};
  s.diameter = std::abs(size * settings.core_scale * projection_scale / clip_w) * 0.5f * width;
  s.clamped = std::clamp(s.diameter, settings.min_core, settings.max_core);
  s.core = 0.5f * s.clamped;
  s.halo = std::max(settings.halo_scale * s.core, 2.5f);
  return s;
}

}  // namespace hokuva
