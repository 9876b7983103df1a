#pragma once
// The night look's sky: black overhead, a faint horizon glow, a dark ground
// below the ground height, for the camera of the frame. Its light is the
// function sky_light of shaders/sky.glsl, computed by the pass that
// composes the picture, so it never adds up in a long exposure.
#include "gl_extloader.h"
#include "libgr/types.h"

namespace hokuva {

class night_sky_t {
 public:
  // The shader file defining sky_light, to link into the composing pass.
  static constexpr const char* s_library_file = "sky.glsl";

  // Sets the sky's uniforms of that pass's program, which is in use.
  static void set(GLuint program, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground);
};

}  // namespace hokuva
