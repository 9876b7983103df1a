/*
 * Copies finished pictures out of OpenGL through two pixel buffers used in turn, so that a frame
 * is fetched only when its buffer is needed again or at the end. m_next points at the buffer to
 * use next and m_busy tells which ones hold a frame not yet fetched. create() has to come first,
 * then one read_async() per picture, then drain() until it returns false.
 */
#include "readback.h"

#include <cstring>

namespace hokuva_render {

readback_t::~readback_t() { destroy(); }

bool readback_t::create(int width, int height, std::string& reason) {
  m_width = width;
  m_height = height;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glGenBuffers(static_cast<GLsizei>(s_slots), m_pbo);
  for (GLuint pbo : m_pbo) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frame_bytes()), nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    reason = "cannot make pixel buffers for " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  return true;
}

void readback_t::destroy() {
  // The first buffer name doubles as the sign that buffers exist, so destroying twice, or without
  // create(), does nothing.
  if (!m_pbo[0]) return;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glDeleteBuffers(static_cast<GLsizei>(s_slots), m_pbo);
  for (std::size_t i = 0; i < s_slots; ++i) m_pbo[i] = 0, m_busy[i] = false;
}

void readback_t::take(std::size_t slot, std::vector<unsigned char>& out) {
  out.resize(frame_bytes());
  glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pbo[slot]);
  const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frame_bytes()), GL_MAP_READ_BIT);
  if (data) std::memcpy(out.data(), data, frame_bytes());
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  m_busy[slot] = false;
}

bool readback_t::read_async(std::vector<unsigned char>& out) {
  const std::size_t slot = m_next;
  m_next = (m_next + 1) % s_slots;
  const bool had = m_busy[slot];
  // The buffer about to be reused holds the oldest frame, which must be saved before glReadPixels
  // overwrites it.
  if (had) take(slot, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pbo[slot]);
  // With a pack buffer bound, the null pointer is an offset of 0 into that buffer, not a memory
  // address.
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  m_busy[slot] = true;
  return had;
}

// Starts at m_next to keep frame order. After frames 0, 1 and 2, read_async() has returned only
// frame 0; drain() then gives 1, then 2, then false.
bool readback_t::drain(std::vector<unsigned char>& out) {
  for (std::size_t i = 0; i < s_slots; ++i) {
    const std::size_t slot = (m_next + i) % s_slots;
    if (m_busy[slot]) {
      take(slot, out);
      return true;
    }
  }
  return false;
}

}  // namespace hokuva_render
