#pragma once
// The point-sprite renderer: each frame's sprites drawn as screen-aligned
// textured points whose size follows their distance.
#include <cstddef>

#include "gl_extloader.h"
#include "hokuva/show/firework.h"
#include "hokuva/render/pgmshdr.h"
#include "libgr/types.h"

namespace hokuva {

// The sprite image: 256 x 256 RGBA texels, white, with the alpha of a unit
// hemisphere over the square (0 outside the inscribed disk).
inline constexpr size_t s_teximg_side = 256;
extern unsigned char s_teximg[s_teximg_side * s_teximg_side * 4];

class draw_t {
 public:
  draw_t() = default;
  ~draw_t();
  draw_t(const draw_t&) = delete;
  draw_t& operator=(const draw_t&) = delete;

  // Creates the OpenGL objects for up to capacity sprites, once.
  void Init(size_t capacity);
  // Uploads this frame's sprites; a count above the capacity grows the buffer.
  void Update(const primitive_t* primitives, size_t count);
  // Draws the first count uploaded sprites, never more than the buffer holds.
  void Draw(size_t count, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection) const;
  void Destroy();

  size_t capacity() const { return m_capacity; }

  static const char s_vertex_shader_code[];
  static const size_t s_vertex_shader_size;
  static const char s_fragment_shader_code[];
  static const size_t s_fragment_shader_size;

  static gl_program_t s_gl_program;
  static GLint s_model_location;
  static GLint s_proj_location;
  static GLint s_tex_location;
  static GLuint s_texid;

 private:
  bool m_init = false;
  GLuint m_vao = 0;
  GLuint m_vbo = 0;
  size_t m_capacity = 0;
};

}  // namespace hokuva
