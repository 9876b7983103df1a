#pragma once
// The night look's constants in one place: sizes in pixels or show units,
// light in the scene's linear units (1 is a star's core before tone mapping).

namespace hokuva {

struct night_settings_t {
  // Core diameter of a star in show units per unit of its size: show sizes
  // are the classic sprite sizes, far larger than a star's glowing core.
  float core_scale = 0.011f;
  // The range of core diameters in pixels; smaller stars lose light instead.
  float min_core = 1.5f;
  float max_core = 10.0f;
  // Halo radius in core radii, and its light at the core relative to it.
  float halo_scale = 4.0f;
  float halo_strength = 0.08f;
  float brightness = 1.6f;
  // Show seconds of the glowing tail behind a rising shell.
  float tail_time = 0.25f;
  // Longest streak or tail, in pixels.
  float max_streak = 160.0f;
  // A frame lasting longer than this still streaks over this long only.
  float max_streak_time = 1.0f / 30.0f;
  float bloom_strength = 0.6f;
  float exposure = 1.0f;
  // Tone-map only the parts of the picture near light, copying the sky
  // kept from an earlier frame elsewhere; false tone-maps the whole
  // picture, for the same pixels more slowly.
  bool only_near_light = true;
};

}  // namespace hokuva
