// The picture's framebuffer off screen, and its read-back through a ring of
// pixel-buffer objects: the copy of one frame runs while the next is drawn.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "gl_extloader.h"

namespace hokuva_render {

class offscreen_t {
 public:
  offscreen_t() = default;
  ~offscreen_t();
  offscreen_t(const offscreen_t&) = delete;
  offscreen_t& operator=(const offscreen_t&) = delete;

  // An RGBA8 colour buffer of width x height, bound for drawing, with the
  // viewport set to it.
  bool create(int width, int height, std::string& reason);
  void destroy();

  GLuint framebuffer() const { return m_fbo; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  std::size_t frame_bytes() const { return static_cast<std::size_t>(m_width) * m_height * 4; }

  // Starts copying the picture just drawn into the next pixel buffer.
  // Returns true when that buffer held an earlier frame, which is then
  // copied into `out` first (rows bottom first, four bytes a pixel).
  bool read_async(std::vector<unsigned char>& out);
  // Copies out the oldest frame still in flight; false when none is left.
  bool drain(std::vector<unsigned char>& out);

 private:
  void take(std::size_t slot, std::vector<unsigned char>& out);

  static constexpr std::size_t s_slots = 2;
  GLuint m_fbo = 0;
  GLuint m_colour = 0;
  GLuint m_pbo[s_slots] = {};
  bool m_busy[s_slots] = {};
  std::size_t m_next = 0;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace hokuva_render
