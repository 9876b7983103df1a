// Read-back of the pictures drawn into the context's pixel buffer, through
// a ring of pixel-buffer objects: the copy of one frame runs while the next
// is drawn.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "gl_extloader.h"

namespace hokuva_render {

class readback_t {
 public:
  readback_t() = default;
  ~readback_t();
  readback_t(const readback_t&) = delete;
  readback_t& operator=(const readback_t&) = delete;

  // Pixel buffers for frames of width x height; the viewport is set to it.
  bool create(int width, int height, std::string& reason);
  void destroy();

  std::size_t frame_bytes() const { return static_cast<std::size_t>(m_width) * m_height * 4; }

  // Starts copying the picture just drawn into framebuffer 0 into the next
  // pixel buffer. Returns true when that buffer held an earlier frame,
  // which is then copied into `out` first (four bytes a pixel, bottom row
  // first as OpenGL reads them).
  bool read_async(std::vector<unsigned char>& out);
  // Copies out the oldest frame still in flight; false when none is left.
  bool drain(std::vector<unsigned char>& out);

 private:
  void take(std::size_t slot, std::vector<unsigned char>& out);

  static constexpr std::size_t s_slots = 2;
  GLuint m_pbo[s_slots] = {};
  bool m_busy[s_slots] = {};
  std::size_t m_next = 0;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace hokuva_render
