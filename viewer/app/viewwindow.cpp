#include "viewwindow.h"

#include <cstdlib>
#include <iostream>

#include "hokuva/clock.h"
#include "hokuva/frame_bound.h"
#include "hokuva/loadsave.h"
#include "hokuva/sample.h"
#include "libutils/error.h"
#include "viewglobals.h"
#include "windowplacement.h"

namespace hokuva {

namespace {

[[noreturn]] void fail(const char* message) {
  libutils::error();
  std::cerr << message << std::endl;
  std::exit(1);
}

}  // namespace

ViewWindow::ViewWindow(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

ViewWindow::~ViewWindow() = default;

GLFWwindow* ViewWindow::window() const {
  const auto& windows = manager().m_windowmap;
  const auto it = windows.find(const_cast<ViewWindow*>(this));
  return it == windows.end() ? nullptr : it->second;
}

void ViewWindow::init() {
  wave = libwave::wave_dispatch(0);
  if (!wave) fail("wave dispatch failed.");
  if (!wave->load("reverb.wav")) fail("wave load failed.");

  gl_extloader_init();
  manager().KeyRepeat(false);
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  if (fullscreen) cover_work_area(window());

  setup_modelview();
  polyoffsetunit = 0;
  polyoffsetfactor = 0;

  // A big show file loads on a worker; idle completes the start-up.
  if (m_argc <= 1 || !m_loading.start(m_argv[1])) {
    load_show();
    size_sprite_list();
  }
  texture.Init();

  polyoffsetunit = 0;
  polyoffsetfactor = 0;
  m_starttime = m_pausetime = clock_now();
}

// The built-in show, or the show file of the first argument; every launch
// point is then raised by 1000.
void ViewWindow::load_show() {
  if (m_argc <= 1) {
    makesusuki(m_fireworks);
  } else if (!load(m_argv[1], m_fireworks)) {
    std::exit(1);
  }
  for (firework_t& f : m_fireworks) f.position.z += 1000.0f;
  m_evaluator.reset(m_fireworks);
}

// Sized for the most points any frame of the show can draw.
void ViewWindow::size_sprite_list() {
  const std::size_t capacity = frame_bound(m_fireworks);
  m_primitives.reserve(capacity);
  draw.Init(capacity);
}

}  // namespace hokuva
