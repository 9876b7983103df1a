#pragma once
// Uploads from tightly laid-out client memory, whatever pixel-store state
// and unpack buffer the caller left bound: set for the object's life, then
// the caller's given back.
#include "gl_extloader.h"

namespace hokuva {

class default_unpack_t {
 public:
  default_unpack_t() {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &m_buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  }
  ~default_unpack_t() {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(m_buffer));
    glPopClientAttrib();
  }
  default_unpack_t(const default_unpack_t&) = delete;
  default_unpack_t& operator=(const default_unpack_t&) = delete;

 private:
  GLint m_buffer = 0;
};

}  // namespace hokuva
