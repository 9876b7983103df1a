#pragma once
// The night look's bloom pass: the scene's light spread into a near glow (a
// quarter of its size) and, from that, a far glow (a sixteenth) added back
// to it, so bright stars glow beyond their sprites. Few levels, since every
// level is one more pass the rasteriser must finish before the next reads it.
#include "hokuva/night_pass.h"
#include "libgr/types.h"

namespace hokuva {

class night_bloom_t {
 public:
  void init();
  void destroy();
  // The glow of a w x h source, a quarter of its size, its alpha the sky's
  // horizon glow share for the camera of these matrices; 0 if it is too small.
  GLuint apply(GLuint source, int w, int h, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
               float ground);

 private:
  fullscreen_pass_t m_near_pass;
  fullscreen_pass_t m_far_pass;
  fullscreen_pass_t m_up_pass;
  float_target_t m_near;
  float_target_t m_far;
};

}  // namespace hokuva
