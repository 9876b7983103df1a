/*
 * Builds the viewer window's state: the constructor takes the options, and init() sets up sound,
 * drawing and the show. The show comes from give_show(), the built-in generator or a file, and
 * load_show() prepares it for evaluation. Buffer sizes, title, bounds and the starting seek
 * follow, since they need the options or the finished show.
 */
#include "viewwindow.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "hokuva/clock.h"
#include "hokuva/loadsave.h"
#include "hokuva/sample.h"
#include "libutils/error.h"
#include "viewglobals.h"
#include "windowplacement.h"

namespace hokuva {

namespace {

// Ends the whole process, so callers need no path for the failed case.
[[noreturn]] void fail(const char* message) {
  libutils::error();
  std::cerr << message << std::endl;
  std::exit(1);
}

}  // namespace

// Options that do not parse leave the defaults: main has already refused them.
ViewWindow::ViewWindow(int argc, char** argv) : m_argc(argc), m_argv(argv) {
  std::string ignored;
  // A failed parse may have filled some options already, so all are put back together.
  if (parse_options(argc, argv, m_options, ignored) != options_outcome_t::run) m_options = {};
  m_speed = m_options.speed;
}

// Must come before init(), where load_show() takes the show over. The separate flag lets even an
// empty show count as given.
void ViewWindow::give_show(std::vector<firework_t> show) {
  m_given_show = std::move(show);
  m_show_given = true;
}

ViewWindow::~ViewWindow() = default;

// Null while the manager's map has no entry for this window, so callers must check. The cast only
// serves the lookup.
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
  if (!m_options.fullscreen) fullscreen = false;
  if (fullscreen) cover_work_area(window());

  setup_modelview();
  polyoffsetunit = 0;
  polyoffsetfactor = 0;

  load_show();
  size_sprite_list();
  texture.Init();

  polyoffsetunit = 0;
  polyoffsetfactor = 0;
  // Taken after loading, so the time spent reading the show is not part of these clock values.
  m_starttime = m_pausetime = clock_now();

  show_title();
  // The bounds need the launch points as load_show() raised them, so this cannot move ahead of it.
  m_bounds = compute_show_bounds(m_fireworks);
  set_overlay_timeline();
  if (m_options.camera == camera_preset_t::audience) frame_show();
  if (m_options.start != 0.0f) seek(m_options.start);
}

void ViewWindow::show_title() {
  // Only the last path component is shown: "a/b.txt" gives "hokuva - b.txt".
  const std::string name =
      m_options.showfile ? std::filesystem::path(*m_options.showfile).filename().string() : "built-in show";
  if (GLFWwindow* w = window()) glfwSetWindowTitle(w, ("hokuva - " + name).c_str());
}

// The show main read, the built-in show, or the show file named; every launch
// point is then raised by 1000.
void ViewWindow::load_show() {
  if (m_show_given) {
    m_fireworks = std::move(m_given_show);
  } else if (!m_options.showfile) {
    makesusuki(m_fireworks);
  } else if (!load(m_options.showfile->c_str(), m_fireworks)) {
    std::exit(1);
  }
  // Raised before the reset, so the evaluator is prepared with the final positions.
  for (firework_t& f : m_fireworks) f.position.z += 1000.0f;
  m_evaluator.reset(m_fireworks);
}

// A frame draws at most one sprite per layer (and one per shell in flight).
void ViewWindow::size_sprite_list() {
  // Adds up the powders of every layer: two layers of 100 and 50 give 150. The list and the
  // drawing buffer get the same figure and must stay in step.
  std::size_t capacity = 0;
  for (const firework_t& f : m_fireworks)
    for (const fire_t& g : f.fires) capacity += g.powders.size();
  m_primitives.reserve(capacity);
  draw.Init(capacity);
}

}  // namespace hokuva
