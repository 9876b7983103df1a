// The viewer window's own state: the framebuffer's size, where the window
// goes back to when it stops covering the work area, the camera's matrices,
// the polygon offset its keys change and the sound object.
#pragma once
#include "gems/glfwymgr4.h"
#include "libgr/types.h"
#include "libwave/wave.h"

namespace hokuva {

struct window_state_t {
  bool fullscreen = true;
  // The framebuffer, in pixels.
  int width = 0;
  int height = 0;
  // The window's place and size before it covered the work area (0: none).
  int winx = 0;
  int winy = 0;
  int winwidth = 0;
  int winheight = 0;
  // The fixed camera's rotation and translation, and the matrices drawn with.
  libgr::position3_t m_pos{};
  libgr::rotation3_t m_rot{};
  libgr::matrix3w_t modelmtx{};
  libgr::matrix3w_t projmtx{};
  int polyoffsetunit = 0;
  int polyoffsetfactor = 0;
  // The sound object init makes (a test puts its own in its place).
  libwave::wave_t* wave = nullptr;

  // The fixed camera: m_rot, m_pos and modelmtx built from them.
  void setup_modelview();
};

// The window manager serving the viewer.
inline gems::glfwyMGR4& manager() { return *gems::singleton<gems::glfwyMGR4>::ms_singleton; }

}  // namespace hokuva
