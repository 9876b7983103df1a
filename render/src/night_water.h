#pragma once
// The night look's water: a surface at ground height in front of the site
// that mirrors the finished picture above it, darker and rippled by show
// time. Drawn last, over the tone-mapped frame, only where the ground is
// water; a site without water costs nothing.
#include "gl_extloader.h"
#include "hokuva/render/look.h"
#include "night_pass.h"

namespace hokuva {

class night_water_t {
 public:
  night_water_t() = default;
  ~night_water_t();
  night_water_t(const night_water_t&) = delete;
  night_water_t& operator=(const night_water_t&) = delete;

  // Mirrors the picture in the frame's target, which is bound with the
  // frame's viewport, into the site's water; leaves the target bound. At a
  // scale below 1 the water is worked out at that share of the picture's
  // width and height and enlarged onto it, as the glow is.
  void draw(const frame_input_t& frame, const site_settings_t& site, float scale = 1.0f);
  void destroy();

  // How much of the mirrored picture (in display values) the water gives back.
  static constexpr float s_reflectance = 0.55f;

 private:
  bool init();
  // Sizes the copy of the picture to w x h.
  void resize(int w, int h);

  fullscreen_pass_t m_pass;
  // The water at a smaller scale, and the pass that enlarges it.
  float_target_t m_small;
  fullscreen_pass_t m_enlarge;
  GLuint m_picture = 0;
  int m_width = 0, m_height = 0;
  bool m_init = false, m_failed = false;
};

}  // namespace hokuva
