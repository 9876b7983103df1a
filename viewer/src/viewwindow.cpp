#include "viewwindow.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "hokuva/show/built_in_shows.h"
#include "hokuva/viewer/clock.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "hokuva/show/show_physics.h"
#include "libutils/datafile.h"
#include "hokuva/script/script_path.h"
#include "libutils/error.h"
#include "hokuva/script/recipe_player.h"
#include "open_show_or_say.h"
#include "window_state.h"
#include "windowplacement.h"
#include "windowtitle.h"

namespace hokuva {

namespace {

[[noreturn]] void fail(const char* message) {
  libutils::report_line(message);
  std::exit(1);
}

}  // namespace

// Options that do not parse leave the defaults: main has already refused them.
ViewWindow::ViewWindow(int argc, char** argv)
    : m_argc(argc), m_argv(argv) {
  std::string ignored;
  if (parse_options(argc, argv, m_options, ignored) != options_outcome_t::run) m_options = {};
  m_clock.set_speed(m_options.speed, 0);
}

void ViewWindow::give_show(opened_show_t show) {
  m_given_show = std::move(show);
  m_show_given = true;
}

ViewWindow::~ViewWindow() = default;

GLFWwindow* ViewWindow::window() const {
  const auto& windows = manager().m_windowmap;
  const auto it = windows.find(const_cast<ViewWindow*>(this));
  return it == windows.end() ? nullptr : it->second;
}

void ViewWindow::init() {
  m_window.wave = libwave::wave_dispatch(0);
  if (!m_window.wave) fail("wave dispatch failed.");
  const std::string sound = libutils::find_data_file("reverb.wav", "hokuva", HOKUVA_DATA_DIR);
  if (!m_window.wave->load(sound.c_str())) fail("wave load failed.");

  gl_extloader_init();
  manager().KeyRepeat(false);
  set_frame_gl_state();
  if (!m_options.fullscreen) m_window.fullscreen = false;
  if (m_window.fullscreen) cover_work_area(window(), m_window);

  m_window.setup_modelview();
  m_window.polyoffsetunit = 0;
  m_window.polyoffsetfactor = 0;

  // A big show file loads on a worker; idle completes the start-up.
  const bool loading = !m_show_given && m_options.showfile && !built_in_show_unless_file(*m_options.showfile) &&
                       m_loading.start(m_options.showfile->c_str());
  if (!loading) {
    load_show();
    m_player.size_look();
  }
  watch_script();

  m_window.polyoffsetunit = 0;
  m_window.polyoffsetfactor = 0;
  m_clock.restart(clock_now());
  std::string look = default_look();
  parse_look(m_options.look, look);
  select_look(look);

  show_title();
  set_overlay_timeline();
  if (m_script_camera)
    start_camera();
  else if (m_options.camera == camera_preset_t::audience)
    frame_show();
  if (m_options.start != 0.0f) seek(m_options.start);
}

void ViewWindow::show_title() {
  if (GLFWwindow* w = window()) glfwSetWindowTitle(w, window_title(m_player.look().name(), m_options.showfile).c_str());
}

// The show main read, the default show, or the show named; every launch
// point is raised by 1000.
void ViewWindow::load_show() {
  if (!m_show_given && !m_options.showfile) {
    m_given_show.shells = std::make_unique<std::vector<firework_t>>();
    makesusuki(*m_given_show.shells);
    raise_for_playing(*m_given_show.shells);
  } else if (!m_show_given) {
    // main refuses a show with nothing in it before the window opens; here it plays, empty.
    std::string reason;
    if (!open_show(*m_options.showfile, m_given_show, reason)) {
      if (!reason.empty()) say_show_problem(*m_options.showfile, reason);
      std::exit(1);
    }
  }
  m_show_given = false;
  // What the script brings beyond its shots, for watching it (watch_script).
  if (m_given_show.is_script) m_opened_script = std::move(m_given_show.script);
  m_player.take_show(std::move(m_given_show));
  m_given_show = {};
}

void ViewWindow::select_look(std::string_view name) {
  m_player.select_look(name, m_showtime / 1000000.0f, m_exposure, m_window.width, m_window.height);
}

void ViewWindow::toggle_look() {
  select_look(next_look(m_player.look().name()));
  show_title();
  manager().PostRedisplay();
}

}  // namespace hokuva
