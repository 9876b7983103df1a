#pragma once
// The night look's bloom pass: the stars' light spread into a near glow (a
// quarter of the picture's size) and a far glow (a sixteenth) added back to
// it, so bright stars glow beyond their sprites. The glow is worked out
// from the stars (night_glow_t) and handed to the tone map as a texture.
#include "night_glow.h"
#include "night_pass.h"

namespace hokuva {

class night_bloom_t {
 public:
  void destroy();
  // Beyond this widening of the light's region (night_region_t) the glow
  // has no light: it spreads light at most 80 pixels, less than 3 cells
  // (see night_glow.cpp).
  static constexpr int s_reach_cells = 3;

  // Whether a w x h picture is large enough to glow.
  static bool fits(int w, int h) { return night_glow_t::fits(w, h); }
  // Starts the light over, for a w x h picture.
  void begin(int w, int h) { m_glow.reset(w, h); }
  // While held (a long exposure), each upload adds the frame's glow at the
  // share it is given to the glow gathered since the hold began, and shows
  // that: the glow builds up with the light it comes from, as on film.
  void hold(bool on) {
    m_holding = on;
    m_held.clear();
  }
  // Adds the light of a frame's stars, drawn as night_sprites_t draws them.
  void add(const primitive_t* points, const motion_t* motion, std::size_t count, const frame_input_t& frame,
           const night_settings_t& settings) {
    m_glow.add_stars(points, motion, count, frame, settings);
  }
  // Adds a cloud of mean light light (per pixel) over a disc of radius
  // pixels around pixel (x, y).
  void add_cloud(float x, float y, float radius, night_glow_t::texel_t light) { m_glow.add_cloud(x, y, radius, light); }
  void set_threshold(float t) { m_glow.set_threshold(t); }
  // Spreads the light added since begin, for the camera of these matrices:
  // work for the CPU alone, which may run on any one thread at a time.
  void spread(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection) {
    m_glow.spread(model, projection, true);
  }
  // The glow last spread, a quarter of the picture's size, its alpha the
  // sky's horizon glow share; 0 if the picture is too small. While held,
  // the frame's glow counts at share gathered.
  GLuint upload(float gathered = 1.0f);
  // The glow of no light for the camera of these matrices: the sky's share alone.
  GLuint sky_share(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection) {
    m_glow.spread(model, projection, false);
    return upload();
  }

 private:

  night_glow_t m_glow;
  bool m_holding = false;
  std::vector<float> m_held;
  std::vector<float> m_shown;
  // Single precision: the CPU's floats as they are.
  float_target_t m_texture;
};

}  // namespace hokuva
