#pragma once
// The night look's tone map: the stars' light, its bloom and the sky to the screen,
// compressed by each pixel's brightest channel so hues survive, then
// encoded for display. The sky as it is where no light is, its ground lit,
// stays in a picture of its own until the camera moves (its ground until
// the ground's light changes), so a frame need only tone-map the parts
// with light.
#include <vector>

#include "night_pass.h"
#include "night_region.h"
#include "libgr/types.h"

namespace hokuva {

// Everything the picture of the sky alone depends on: the view, and the
// light its ground catches.
struct night_sky_key_t {
  int width = 0, height = 0;
  libgr::matrix3w_t model{}, projection{};
  float ground = 0.0f, exposure = 0.0f;
  float ground_light[3] = {0.0f, 0.0f, 0.0f};
  bool operator==(const night_sky_key_t&) const = default;
  bool same_view(const night_sky_key_t& o) const {
    return width == o.width && height == o.height && model == o.model && projection == o.projection &&
           ground == o.ground && exposure == o.exposure;
  }
};

class night_tonemap_t {
 public:
  void init();
  void destroy();
  // Replaces the bound framebuffer's viewport with the scene (a texture of
  // the viewport's size) and its glow (none if 0; its alpha the sky's
  // horizon glow share) over the sky; with rects, only inside them. With
  // a glow, halos (if not 0) is a smaller picture of light, enlarged and
  // added to the scene's.
  void draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure, const libgr::matrix3w_t& model,
            const libgr::matrix3w_t& projection, float ground, const std::vector<pixel_rect_t>* rects = nullptr,
            GLuint halos = 0);

  // The light the ground catches in the pictures drawn next (the sky kept
  // aside has its key's).
  void set_ground_light(float r, float g, float b) { m_ground_light[0] = r, m_ground_light[1] = g, m_ground_light[2] = b; }

  // Whether the picture of the sky alone is the one for key, or one of its
  // view whose ground caught other light.
  bool has_sky(const night_sky_key_t& key) const { return m_sky.fbo() && m_sky_key == key; }
  bool has_view(const night_sky_key_t& key) const { return m_sky.fbo() && m_sky_key.same_view(key); }
  // Draws the picture of the sky alone from a glow of no light (its alpha
  // the horizon glow share); with rects only inside them, the picture
  // being of key's view already. Leaves no framebuffer bound.
  void make_sky(GLuint share, const night_sky_key_t& key, const std::vector<pixel_rect_t>* rects = nullptr);
  // Copies that picture inside rects into framebuffer target, which it
  // leaves bound.
  void copy_sky(GLuint target, const std::vector<pixel_rect_t>& rects) const;

 private:
  // With a glow, without one (computing the whole sky per pixel), and the
  // sky alone.
  fullscreen_pass_t m_pass;
  fullscreen_pass_t m_halo_pass;
  fullscreen_pass_t m_plain_pass;
  fullscreen_pass_t m_sky_pass;
  // The sky alone, as the screen shows it.
  float_target_t m_sky;
  night_sky_key_t m_sky_key;
  float m_ground_light[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace hokuva
