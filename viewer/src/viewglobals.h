// The application's global state: camera, projection, window geometry
// and the sound object.
#pragma once
#include "gems/glfwymgr4.h"
#include "libgr/types.h"
#include "libwave/wave.h"

namespace hokuva {

extern bool fullscreen;
extern int polyoffsetunit;
extern int polyoffsetfactor;
extern libgr::position3_t m_pos;
extern libgr::rotation3_t m_rot;
extern libgr::matrix3w_t modelmtx;
extern libgr::matrix3w_t projmtx;
extern int width;
extern int height;
extern int winx;
extern int winy;
extern int winwidth;
extern int winheight;
extern libwave::wave_t* wave;

// The window manager serving the viewer.
inline gems::glfwyMGR4& manager() { return *gems::singleton<gems::glfwyMGR4>::ms_singleton; }

// The camera of the show: m_rot, m_pos and modelmtx built from them.
void setup_modelview();

}  // namespace hokuva
