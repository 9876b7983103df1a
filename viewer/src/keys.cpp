// The keyboard controls.
#include <cstdlib>
#include <iostream>

#include "hokuva/viewer/clock.h"
#include "viewglobals.h"
#include "viewwindow.h"
#include "windowplacement.h"

namespace hokuva {

namespace {

constexpr clock_value_t one_second = 1000000u;

void change_offset(int& value, int by, const char* label) {
  value += by;
  std::cout << label << value << std::endl;
  manager().PostRedisplay();
}

}  // namespace

void ViewWindow::keyboard(unsigned char key, int, int) {
  switch (key) {
    case 27:
    case 'q':
      std::exit(1);
    case 13:
      restart();
      break;
    case ' ':
      toggle_pause();
      break;
    case '+':
      change_offset(polyoffsetunit, +1, "polyoffsetunit: ");
      break;
    case '-':
      change_offset(polyoffsetunit, -1, "polyoffsetunit: ");
      break;
    case '*':
      change_offset(polyoffsetfactor, +1, "polyoffsetfactor: ");
      break;
    case '/':
      change_offset(polyoffsetfactor, -1, "polyoffsetfactor: ");
      break;
    case 'f':
      toggle_fullscreen();
      break;
    case 'l':
    case 'L':
      toggle_look();
      break;
    case '[':
      set_speed(m_speed * 0.5f);
      break;
    case ']':
      set_speed(m_speed * 2.0f);
      break;
    case 'v':
      frame_show();
      break;
    case 'h':
      toggle_overlay();
      break;
    case 'c':
      record_cue();
      break;
    case 'm':
      record_marker();
      break;
    case 't':
      record_by_hand(false);
      break;
    case 'd':
      record_by_hand(true);
      break;
    case 26:  // Ctrl+Z
      undo_recording();
      break;
    case 'b':
    case 'e':
    case 'k':
    case 'p':
      choose_next(static_cast<char>(key));
      break;
    default:
      break;
  }
}

void ViewWindow::specialkey(int key, int, int) {
  switch (key) {
    case GLFW_KEY_LEFT:
      step_time(-1);
      break;
    case GLFW_KEY_RIGHT:
      step_time(+1);
      break;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
      if (!m_exposure) start_exposure();
      break;
    case GLFW_KEY_HOME:
      home_camera();
      break;
    default:
      break;
  }
}

void ViewWindow::specialkeyup(int key, int, int) {
  if ((key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT) && m_exposure) end_exposure();
}

// Show time 0 from now, every shell re-armed; pause state untouched. The
// Enter key also brings back the start camera; the show's own restart at
// its end keeps a camera the user has moved.
void ViewWindow::restart() {
  setup_modelview();
  m_starttime = clock_now();
  m_show->rearm();
  if (m_looping) {
    if (!m_camera.is_specified()) apply_camera();
    return;
  }
  start_camera();
  // A paused show shows its new time at once, and stays at it.
  if (m_pause) {
    m_pausetime = m_starttime;
    idle();
  }
}

void ViewWindow::toggle_pause() {
  m_pause = !m_pause;
  if (m_pause) {
    m_pausetime = clock_now();
    manager().IdleOff();
    // No idle calls now: a timer keeps looking for a save of the script.
    if (!m_script_watch.paths().empty()) manager().Timer(this, paused_watch_seconds);
  } else {
    // The start moves on by the length of the pause.
    m_starttime += clock_now() - m_pausetime;
    manager().IdleOn();
  }
  // The overlay tells the new state at once; the show's pixels stay as they are.
  if (m_overlay.visible()) manager().PostRedisplay();
}

// All arithmetic on clock values wraps modulo 2^64.
void ViewWindow::step_time(int sign) {
  // One second of show time, in clock units at the playback speed.
  const auto scaled = static_cast<clock_value_t>(static_cast<float>(one_second) / m_speed);
  const clock_value_t step = sign > 0 ? scaled : 0u - scaled;
  if (!m_pause) {
    m_starttime -= step;
  } else {
    m_pausetime += step;
    m_starttime += clock_now() - m_pausetime;
    m_pausetime = clock_now();
  }
  skip_sounds_before(current_show_time());
  idle();
  manager().PostRedisplay();
}

void ViewWindow::toggle_fullscreen() {
  if (fullscreen) {
    fullscreen = false;
    restore_window(window());
  } else {
    fullscreen = true;
    cover_work_area(window());
  }
  manager().PostRedisplay();
}

void ViewWindow::start_exposure() {
  m_exposure = true;
  m_look->begin_exposure(width, height);
  manager().PostRedisplay();
}

void ViewWindow::end_exposure() {
  m_exposure = false;
  m_look->end_exposure();
  manager().PostRedisplay();
}

}  // namespace hokuva
