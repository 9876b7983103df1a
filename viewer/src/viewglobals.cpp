/*
 * Holds the viewer's shared window, camera and sound state, and builds the model matrix from a
 * fixed rotation and position.
 */
#include "viewglobals.h"

#include "libgr/projection.h"

namespace hokuva {

bool fullscreen = true;
int polyoffsetunit = 0;
int polyoffsetfactor = 0;
libgr::position3_t m_pos{};
libgr::rotation3_t m_rot{};
libgr::matrix3w_t modelmtx{};
libgr::matrix3w_t projmtx{};
int width = 0;
int height = 0;
int winx = 0;
int winy = 0;
int winwidth = 0;
int winheight = 0;
libwave::wave_t* wave = nullptr;

void setup_modelview() {
  m_rot = {-90.0f, {1.0f, 0.0f, 0.0f}};
  m_pos = {0.0f, -1010.0f, -100.0f};
  modelmtx = libgr::getRotateMatrix(m_rot);
  // Row vectors: the translation is the last row.
  modelmtx.m[12] = m_pos.x;
  modelmtx.m[13] = m_pos.y;
  modelmtx.m[14] = m_pos.z;
  // m[15] multiplies a point's w, so 1 leaves the translation at full strength.
  modelmtx.m[15] = 1.0f;
}

}  // namespace hokuva
