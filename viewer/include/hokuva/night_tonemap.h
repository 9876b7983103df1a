#pragma once
// The night look's tone map: the stars' light, its bloom and the sky to the screen,
// compressed by each pixel's brightest channel so hues survive, then
// encoded for display.
#include "hokuva/night_pass.h"
#include "libgr/types.h"

namespace hokuva {

class night_tonemap_t {
 public:
  void init();
  void destroy() {
    m_pass.destroy();
    m_plain_pass.destroy();
  }
  // Replaces the bound framebuffer's viewport with the scene (a texture of
  // the viewport's size) and its glow (none if 0; its alpha the sky's
  // horizon glow share) over the sky.
  void draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure, const libgr::matrix3w_t& model,
            const libgr::matrix3w_t& projection, float ground);

 private:
  // With a glow, and without one (computing the whole sky per pixel).
  fullscreen_pass_t m_pass;
  fullscreen_pass_t m_plain_pass;
};

}  // namespace hokuva
