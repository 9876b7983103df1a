#pragma once
// Building blocks of the night look's passes: a fragment shader run over the
// whole viewport, and a framebuffer with one colour texture (floating point
// unless told).
#include <vector>

#include "gl_extloader.h"
#include "night_region.h"
#include "hokuva/render/pgmshdr.h"

namespace hokuva {

class fullscreen_pass_t {
 public:
  fullscreen_pass_t() = default;
  ~fullscreen_pass_t();
  fullscreen_pass_t(const fullscreen_pass_t&) = delete;
  fullscreen_pass_t& operator=(const fullscreen_pass_t&) = delete;

  // Links the shared full-viewport vertex shader with this fragment shader
  // of viewer/shaders, followed by the functions of library_file if given,
  // with the lines of defines after its #version line; false, with a line
  // on standard error, if a file is missing.
  bool init(const char* fragment_file, const char* library_file = nullptr, const char* defines = "");
  void destroy();
  GLint uniform(const char* name) { return m_program.getUniformLocation(name); }
  GLuint program() const { return m_program.program(); }
  void use() { m_program.Use(); }
  // Draws the viewport-covering triangle with the program in use.
  void draw() const;
  // Draws it only inside these rectangles of the bound framebuffer.
  void draw(const std::vector<pixel_rect_t>& rects) const;

 private:
  gl_program_t m_program;
  GLuint m_vao = 0;
  bool m_init = false;
};

// Links a program from two files of viewer/shaders, with the lines of
// defines after their #version lines; false, with a line on standard error,
// if either is missing.
bool init_program(gl_program_t& program, const char* vertex_file, const char* fragment_file,
                  const char* defines = "");

class float_target_t {
 public:
  float_target_t() = default;
  ~float_target_t();
  float_target_t(const float_target_t&) = delete;
  float_target_t& operator=(const float_target_t&) = delete;

  // Makes the target w x h (RGBA16F unless told, linear filtering, clamped
  // edges); true when it was made anew, its content then undefined.
  bool resize(int w, int h, GLenum format = GL_RGBA16F);
  // Binds the framebuffer and sets the viewport to the whole target.
  void bind() const;
  // Binds it and clears it to no light (inside the scissor if one is on).
  void clear() const;
  // Replaces rows [first, end) of its texels with those of width() x
  // height() RGBA floats, bottom row first.
  void upload(const float* rgba, int first, int end) const;
  void destroy();

  GLuint fbo() const { return m_fbo; }
  GLuint texture() const { return m_texture; }
  int width() const { return m_width; }
  int height() const { return m_height; }

 private:
  GLuint m_fbo = 0;
  GLuint m_texture = 0;
  int m_width = 0;
  int m_height = 0;
  GLenum m_format = 0;
};

}  // namespace hokuva
