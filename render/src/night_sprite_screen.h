#pragma once
// A star on the screen in the night look, as sprite.vert.glsl places and
// sizes it, for the work done off the GPU around the sprites.
#include <algorithm>
#include <cmath>

#include "night_settings.h"
#include "libgr/types.h"

namespace hokuva {

// Whether a star's light is nothing: every channel exactly 0.
inline bool night_dark(const libgr::color3a_t& c) {
  return c.r * c.a == 0.0f && c.g * c.a == 0.0f && c.b * c.a == 0.0f;
}

struct night_pixel_t {
  float x, y;
};

// A clip-space point in window pixels of a w x h picture.
inline night_pixel_t night_to_pixels(const libgr::vector3w_t& clip, float w, float h) {
  return {(clip.x / clip.w * 0.5f + 0.5f) * w, (clip.y / clip.w * 0.5f + 0.5f) * h};
}

struct night_sprite_size_t {
  float diameter;  // the perspective core diameter in pixels
  float clamped;   // that diameter within the settings' range
  float core;      // core radius in pixels
  float halo;      // halo radius in pixels
  bool bare;       // drawn without its halo (too small for one)
};

// The size of a star of show size size whose clip w is clip_w, under a
// projection whose x scale is projection_scale, in a picture width pixels wide.
inline night_sprite_size_t night_sprite_size(float size, float clip_w, float projection_scale, float width,
                                             const night_settings_t& settings) {
  night_sprite_size_t s{};
  s.diameter = std::abs(size * settings.core_scale * projection_scale / clip_w) * 0.5f * width;
  s.clamped = std::clamp(s.diameter, settings.min_core, settings.max_core);
  s.core = 0.5f * s.clamped;
  s.bare = s.clamped < settings.bare_core;
  s.halo = s.bare ? std::max(2.0f * s.core, 1.5f) : std::max(settings.halo_scale * s.core, 2.5f);
  return s;
}

// How far from its line a streak's trail reaches: a star's trail is drawn
// as a bare star's (thin), a shell's tail and a held line with the halo.
inline float night_trail_reach(const night_sprite_size_t& s, bool thin) {
  return thin ? std::max(2.0f * s.core, 1.5f) : s.halo;
}

// Show seconds behind a star that its streak reaches back: a rising shell's
// tail, else the longer of its trail and the frame's streak.
inline float night_span(const night_settings_t& settings, bool shell, float streak_time) {
  return shell ? settings.tail_time : std::max(streak_time, settings.trail_time);
}
// The same for a point's motion: a point on a star's trail (a negative
// shell mark) reaches back the seconds its mark gives, to the next point.
inline float night_span(const night_settings_t& settings, const motion_t& m, float streak_time) {
  return m.shell < 0.0f ? -m.shell : night_span(settings, m.shell > 0.5f, streak_time);
}

}  // namespace hokuva
