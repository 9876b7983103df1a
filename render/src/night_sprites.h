#pragma once
// The night look's star pass: each star a soft round sprite with a bright
// core and a halo, sized by perspective, stretched along its motion over one
// frame, its light added into the bound floating-point target. Each star is
// one point covering its streak where the context's points are that large
// (a software rasteriser sets up a point far faster than an instanced quad),
// else an instanced quad.
#include <cstddef>

#include "hokuva/render/look.h"
#include "night_settings.h"
#include "hokuva/render/pgmshdr.h"

namespace hokuva {

class night_sprites_t {
 public:
  // What a draw covers: everything, or the picture split in two, the
  // stars' cores (and rising shells) at full resolution and their halos
  // and trails (and trails' lines) in a smaller picture, whose enlarged
  // light added to the cores' is close to the whole.
  enum class part_t { whole, cores, halos };

  night_sprites_t() = default;
  ~night_sprites_t();
  night_sprites_t(const night_sprites_t&) = delete;
  night_sprites_t& operator=(const night_sprites_t&) = delete;

  void init(std::size_t capacity);
  // A count above the capacity grows the buffers; without motion the stars
  // are drawn still.
  void update(const primitive_t* points, const motion_t* motion, std::size_t count);
  // Draws the first count uploaded stars into a w x h viewport; a frame of
  // dt show seconds streaks them over that time. Held (a long exposure),
  // each frame adds the path its stars crossed during it, at share
  // gathered of their light (night_look_t::exposure_share).
  // As points (a square around each star's streak) if points_cheaper, else
  // as quads along each streak: see night_points_cheaper.
  // Part halos draws into a frame pixel_scale times the full one's size,
  // sizing the stars as at full resolution; parts cores and halos ignore
  // held and points_cheaper.
  void draw(const frame_input_t& frame, const night_settings_t& settings, bool held = false,
            bool points_cheaper = true, float gathered = 1.0f, part_t part = part_t::whole,
            float pixel_scale = 1.0f) const;
  // Whether the picture may be split: the cores are drawn as points, which
  // the context must draw large enough for a shell's tail.
  bool splits(const night_settings_t& settings) const;
  void destroy();

 private:
  // Draws the stars with this program as points (corners 0) or as
  // instanced strips of corners corners.
  void draw_with(GLuint program, int corners, const frame_input_t& frame, const night_settings_t& settings, bool held,
                 float gathered, float pixel_scale) const;

  gl_program_t m_program;
  gl_program_t m_point_program;
  gl_program_t m_core_program;
  gl_program_t m_head_program;
  gl_program_t m_trail_program;
  GLuint m_vao = 0;
  GLuint m_point_vao = 0;
  GLuint m_points = 0;
  GLuint m_motion = 0;
  float m_max_point_size = 1.0f;
  std::size_t m_capacity = 0;
  std::size_t m_count = 0;
  bool m_moving = false;
  bool m_init = false;
};

// Whether drawing these stars as points costs the rasteriser less than as
// quads: a point covers the square around a streak, a quad only the streak
// but costs its corners; long slanted trails favour quads, many short ones
// points. Held as draw is.
bool night_points_cheaper(const primitive_t* points, const motion_t* motion, std::size_t count,
                          const frame_input_t& frame, const night_settings_t& settings, bool held = false);

}  // namespace hokuva
