#pragma once
// The night look's sky: black overhead, a faint horizon glow, a dark ground
// below the ground height, for the camera of the frame. Its light is the
// function sky_light of shaders/sky.glsl, computed by the pass that
// composes the picture, so it never adds up in a long exposure.
#include "gl_extloader.h"
#include "libgr/types.h"

namespace hokuva {

// The rays from the eye through the screen: centre + x right + y up at
// normalised device coordinates (x, y); and the eye's height above the ground.
struct night_sky_rays_t {
  libgr::direction3_t centre{}, right{}, up{};
  float eye_height = 0.0f;
};

class night_sky_t {
 public:
  // The shader file defining sky_light, to link into the composing pass.
  static constexpr const char* s_library_file = "sky.glsl";

  static night_sky_rays_t rays(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground);
  // Sets the sky's uniforms of that pass's program, which is in use.
  static void set(GLuint program, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground);
  // How much of the horizon's glow the ray at (x, y) sees: sky_glow_share
  // of sky.glsl, for the glow computed off the GPU.
  static float glow_share(const night_sky_rays_t& rays, float x, float y);
};

}  // namespace hokuva
