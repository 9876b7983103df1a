#pragma once
// The night look's sky pass: black overhead, a faint horizon glow, a dark
// ground below the ground height, for the camera of the frame.
#include "hokuva/night_pass.h"
#include "libgr/types.h"

namespace hokuva {

class night_sky_t {
 public:
  void init();
  void destroy() { m_pass.destroy(); }
  // Replaces the bound target's viewport with the sky.
  void draw(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground);

 private:
  fullscreen_pass_t m_pass;
  GLint m_inverse_location = -1;
  GLint m_eye_location = -1;
};

}  // namespace hokuva
