#pragma once
// The night look's constants in one place: sizes in pixels or show units,
// light in the scene's linear units (1 is a star's core before tone mapping).

#include "hokuva/render/look.h"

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
  // Stars whose core is narrower than this, in pixels, are drawn without a
  // halo: the glow gathers its light anyway.
  float bare_core = 2.0f;
  float brightness = 1.6f;
  // Show seconds of the glowing tail behind a rising shell, and the light of
  // a shell against a star's: a thin comet, dimmer than its burst.
  float tail_time = 0.25f;
  float shell_light = 0.35f;
  // Show seconds of the trail a star leaves along the path it has just
  // flown, fading to nothing at its end, and the trail's light next to the
  // star relative to its core.
  float trail_time = 0.18f;
  float trail_strength = 0.45f;
  // Longest streak or tail, in pixels.
  float max_streak = 160.0f;
  // A frame lasting longer than this still streaks over this long only.
  float max_streak_time = 1.0f / 30.0f;
  // Flicker (glitter) for effects that ask for it: how deep it dips each
  // star's light (0 for none) and how many times a second, from show time.
  float flicker_depth = 0.0f;
  float flicker_rate = 9.0f;
  float bloom_strength = 0.6f;
  // The light of a near glow texel (a mean over 4 x 4 pixels) that a star
  // must pass to glow far beyond its halo, as a lens's glare shows only
  // around the bright; only the excess spreads.
  float glow_threshold = 0.25f;
  // The flash of a burst: show seconds it lasts, its light relative to a
  // star's core and its size in show units.
  float flash_time = 0.08f;
  float flash_light = 6.0f;
  float flash_size = 9.0f;
  // The speed of a mean shell's fastest stars, show units per second: a
  // burst's flash and smoke scale with its own stars' speed against it,
  // within these bounds.
  float calibre_speed = 25.0f;
  float least_calibre = 0.5f;
  float greatest_calibre = 2.5f;
  // Light the ground catches from the stars above it, per unit of their
  // light, and how many stars' light a flash counts for; the ground keeps
  // only ground_colour of the stars' own hue, the rest a cool grey.
  float ground_light = 4.0e-7f;
  float flash_ground = 12000.0f;
  float ground_colour = 0.35f;
  // Show seconds of a long exposure over which the ground gathers as much
  // light as it catches in one moment.
  float exposure_ground_time = 2.0f;
  // Show seconds a still star's light must fall on a pixel of a long
  // exposure to give it the star's own light: film gathers light over
  // time, so a star moving fast leaves a faint line and one lingering a
  // bright one; the sky, drawn apart, stays as dark. (The first frames
  // count more: see night_look_t::exposure_share.)
  float exposure_time = 0.7f;
  // How much of the glow it gathers: a lens's glare around a line of light
  // is fainter than around the star that drew it.
  float exposure_glow = 0.5f;
  // Smoke: show seconds a burst's cloud lasts, its size in show units when
  // it is made and how much it has grown when it ends, its own faint light,
  // and how much light it gives back of a flash and of the burst's stars
  // around it; a launch's cloud at the mortar, its size as a share of a
  // burst's.
  float smoke_time = 30.0f;
  float smoke_size = 16.0f;
  float smoke_growth = 60.0f;
  float smoke_light = 0.004f;
  float smoke_flash = 0.015f;
  float launch_smoke = 0.5f;
  float smoke_stars = 0.012f;
  // Show seconds over which the stars of a burst burn out, for the light
  // they leave on its smoke.
  float smoke_star_time = 1.5f;
  site_settings_t site;

  float exposure = 1.0f;
  // Tone-map only the parts of the picture near light, copying the sky
  // kept from an earlier frame elsewhere; false tone-maps the whole
  // picture, for the same pixels more slowly.
  bool only_near_light = true;
};

}  // namespace hokuva
