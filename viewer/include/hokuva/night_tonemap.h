#pragma once
// The night look's tone map: the scene's light and its bloom to the screen,
// compressed by each pixel's brightest channel so hues survive, then
// encoded for display.
#include "hokuva/night_pass.h"

namespace hokuva {

class night_tonemap_t {
 public:
  void init();
  void destroy() { m_pass.destroy(); }
  // Replaces the bound framebuffer's viewport; bloom 0 means none.
  void draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure);

 private:
  fullscreen_pass_t m_pass;
};

}  // namespace hokuva
