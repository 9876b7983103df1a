#pragma once
// The night look's bloom pass: the scene's light spread into a near glow (a
// quarter of its size) and, from that, a far glow (a sixteenth) added back
// to it, so bright stars glow beyond their sprites. Few levels, since every
// level is one more pass the rasteriser must finish before the next reads it.
#include "hokuva/night_pass.h"
#include "hokuva/night_region.h"
#include "libgr/types.h"

namespace hokuva {

class night_bloom_t {
 public:
  void init();
  void destroy();
  // Widening of the light's region, in cells, inside which each pass runs
  // (the glow spreads light less than 3 cells; see night_bloom.cpp).
  static constexpr int s_near_cells = 1;
  static constexpr int s_far_cells = 3;
  static constexpr int s_up_cells = 4;
  // Beyond this widening of the light's region the glow has no light.
  static constexpr int s_reach_cells = 3;

  // Whether a w x h picture is large enough to glow.
  static bool fits(int w, int h) { return (w >> 4) >= 2 && (h >> 4) >= 2; }
  // The glow of a w x h source whose light is all inside region light, a
  // quarter of its size, its alpha the sky's horizon glow share for the
  // camera of these matrices (both computed only near the light); 0 if it
  // is too small.
  GLuint apply(GLuint source, int w, int h, const night_region_t& light, const libgr::matrix3w_t& model,
               const libgr::matrix3w_t& projection, float ground);
  // A glow of no light with the sky's glow share over all of it; 0 if too small.
  GLuint sky_share(int w, int h, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground);

 private:
  // Sizes the targets for a w x h source; false if it is too small.
  bool prepare(int w, int h);
  void enlarge(int w, int h, const std::vector<pixel_rect_t>& rects, const libgr::matrix3w_t& model,
               const libgr::matrix3w_t& projection, float ground);

  fullscreen_pass_t m_near_pass;
  fullscreen_pass_t m_far_pass;
  fullscreen_pass_t m_up_pass;
  float_target_t m_near;
  // The far glow along rows only: its width, the near glow's height.
  float_target_t m_far_rows;
  float_target_t m_far;
};

}  // namespace hokuva
