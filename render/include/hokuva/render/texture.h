#pragma once
// Full-viewport textured quads: texture_t shows one texture, compare_t
// shows the per-channel maximum of two images.
#include <cstddef>

#include "gl_extloader.h"
#include "hokuva/render/pgmshdr.h"
#include "libgr/image2d.h"
#include "libgr/types.h"

namespace hokuva {

// The vertex shader of both quad passes.
extern const char s_compare_vertex_shader_code[];
extern const size_t s_compare_vertex_shader_size;

class texture_t {
 public:
  texture_t() = default;
  ~texture_t();
  texture_t(const texture_t&) = delete;
  texture_t& operator=(const texture_t&) = delete;

  void Init();
  // Replaces the viewport with the texture, texel for pixel at its size.
  void Draw(GLuint texture);
  void Destroy();

  static const char s_texture_fragment_shader_code[];
  static const size_t s_texture_fragment_shader_size;

  static gl_program_t s_gl_program;
  static GLint s_model_location;
  static GLint s_proj_location;
  static GLint s_tex_location;

 private:
  bool m_init = false;
  GLuint m_vao = 0;
  GLuint m_vbo = 0;
  libgr::matrix3w_t m_modelmtx{};
  libgr::matrix3w_t m_projmtx{};
};

class compare_t {
 public:
  compare_t() = default;
  ~compare_t();
  compare_t(const compare_t&) = delete;
  compare_t& operator=(const compare_t&) = delete;

  void Init();
  // Uploads both images and shows their per-channel maximum over the viewport.
  void Draw(const libgr::image2d_t& first, const libgr::image2d_t& second);
  void Destroy();

  static const char s_compare_fragment_shader_code[];
  static const size_t s_compare_fragment_shader_size;

  static gl_program_t s_gl_program;
  static GLint s_model_location;
  static GLint s_proj_location;
  static GLint s_tex1_location;
  static GLint s_tex2_location;
  static GLuint s_tex1id;
  static GLuint s_tex2id;

 private:
  bool m_init = false;
  GLuint m_vao = 0;
  GLuint m_vbo = 0;
  libgr::matrix3w_t m_modelmtx{};
  libgr::matrix3w_t m_projmtx{};
};

}  // namespace hokuva
