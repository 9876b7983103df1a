#pragma once
// The night look's glow, worked out from the stars on the CPU: their light
// gathered into a near level a quarter of the picture's size (each texel
// the mean light over its 4 x 4 pixels), a far level a sixteenth of its
// size spread from it by a round Gaussian, and the far level enlarged back
// onto the near one. Worked out from the stars rather than from their drawn
// picture, it costs the rasteriser no pass that waits for the stars, and
// runs while the rasteriser draws them.
#include <cmath>
#include <cstddef>
#include <vector>

#include "hokuva/render/look.h"
#include "night_settings.h"

namespace hokuva {

class night_glow_t {
 public:
  // An RGB texel with room for a fourth lane, for four-wide arithmetic.
  using texel_t = float __attribute__((vector_size(16)));
  // Whether a w x h picture is large enough to glow.
  static bool fits(int w, int h) { return (w >> 4) >= 2 && (h >> 4) >= 2; }
  // How much more the far level counts than the near one: it spreads the
  // same light wider.
  static constexpr float s_far_weight = 2.5f;

  // Starts a w x h picture with no light; one too small never glows.
  void reset(int w, int h);
  // Adds the light that these stars' sprites put on the picture, drawn as
  // night_sprites_t draws them: each sprite's light, along its streak.
  void add_stars(const primitive_t* points, const motion_t* motion, std::size_t count, const frame_input_t& frame,
                 const night_settings_t& settings);
  // Adds a cloud of mean light light per pixel over a disc of radius
  // pixels around pixel (x, y), to the far level alone: soft, never sharp.
  void add_cloud(float x, float y, float radius, texel_t light);
  bool has_light() const { return m_lit; }
  // The near level's light (a texel's brightest channel) below which none of
  // it spreads to the far level, and above which only the excess does.
  void set_threshold(float t) { m_threshold = t > 0.0f && std::isfinite(t) ? t : 0.0f; }

  // The near level's texels, RGBA floats from the bottom row up: the light
  // gathered and spread, alpha the sky's horizon glow share for the camera
  // of these matrices. Without the light if told.
  const std::vector<float>& spread(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                                   bool with_light = true);
  // The texels of the last spread.
  const std::vector<float>& texels() const { return m_out; }
  // The rows [first, end) of the texels that the last spread may have
  // changed from the one before it (all of them after a reset to a new size
  // or a new camera).
  int changed_first() const { return m_changed_first; }
  int changed_end() const { return m_changed_end; }
  int width() const { return m_near_w; }
  int height() const { return m_near_h; }

  // One level from another along one axis: for each output texel, the same
  // number of input texels it reads and their weights (0 for padding).
  struct taps_t {
    int count = 0;  // per output texel
    std::vector<int> index;
    std::vector<float> weight;
  };
  // The light gathered in the near level, each texel its mean over its
  // pixels, before it spreads; from the bottom row up.
  const std::vector<texel_t>& light() const { return m_near; }

 private:
  void splat(float x, float y, texel_t light);
  void splat_clouds(std::vector<unsigned char>& far_lit);
  struct cloud_t {
    float x, y, radius;
    texel_t light;
  };
  std::vector<cloud_t> m_clouds;
  void add_star(const primitive_t& p, const motion_t& m, const libgr::matrix3w_t& viewprojection,
                const frame_input_t& frame, const night_settings_t& settings, float streak_time);
  // Recomputes the sky's share if the camera moved; true if it did.
  bool sky_share(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection);

  float m_threshold = 0.0f;
  // The near level's light above the threshold.
  std::vector<texel_t> m_bright;
  // The near level softened (soften_near), along rows and whole.
  void soften_near(std::vector<unsigned char>& soft_lit);
  std::vector<texel_t> m_soft_rows, m_soft;
  int m_width = 0, m_height = 0;
  int m_near_w = 0, m_near_h = 0, m_far_w = 0, m_far_h = 0;
  // Near texels per pixel.
  float m_to_near_x = 0.0f, m_to_near_y = 0.0f;
  bool m_lit = false;
  // The light of the near level, and which of its rows hold any.
  std::vector<texel_t> m_near;
  std::vector<unsigned char> m_near_rows_lit;
  // The far level along columns (near width, far height), then whole, then
  // enlarged along rows (near width, far height).
  std::vector<texel_t> m_far_columns, m_far, m_up_rows;
  // The clouds' far level, and enlarged along rows.
  std::vector<texel_t> m_cloud_far, m_cloud_up_rows;
  taps_t m_far_x, m_far_y, m_up_x, m_up_y;
  // The sky's glow share per near texel, for these matrices.
  std::vector<float> m_share;
  libgr::matrix3w_t m_share_model{}, m_share_projection{};
  bool m_share_valid = false;
  std::vector<float> m_out;
  // Rows of m_out holding light, and those the last spread changed.
  std::vector<unsigned char> m_out_lit;
  int m_changed_first = 0, m_changed_end = 0;
};

// The taps of a level out texels wide read from one in texels wide, each
// output texel sampling the input bilinearly (clamped at its edges) at
// these offsets in input texels from its centre, with these weights.
night_glow_t::taps_t night_glow_taps(int in, int out, const std::vector<float>& offsets,
                                     const std::vector<float>& weights);

}  // namespace hokuva
