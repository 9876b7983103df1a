#include "window_state.h"

#include "libgr/projection.h"

namespace hokuva {

void window_state_t::setup_modelview() {
  m_rot = {-90.0f, {1.0f, 0.0f, 0.0f}};
  m_pos = {0.0f, -1010.0f, -100.0f};
  modelmtx = libgr::getRotateMatrix(m_rot);
  // Row vectors: the translation is the last row.
  modelmtx.m[12] = m_pos.x;
  modelmtx.m[13] = m_pos.y;
  modelmtx.m[14] = m_pos.z;
  modelmtx.m[15] = 1.0f;
}

}  // namespace hokuva
