// The keyboard controls.
#include <cstdlib>
#include <iostream>

#include "hokuva/viewer/clock.h"
#include "viewglobals.h"
#include "viewwindow.h"
#include "windowplacement.h"

namespace hokuva {

namespace {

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
      set_speed(m_clock.speed() * 0.5f);
      break;
    case ']':
      set_speed(m_clock.speed() * 2.0f);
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
  m_clock.restart(clock_now());
  m_show->rearm();
  if (m_looping) {
    if (!m_camera.is_specified()) apply_camera();
    return;
  }
  start_camera();
  // A paused show shows its new time at once, and stays at it.
  if (m_clock.paused()) idle();
}

void ViewWindow::toggle_pause() {
  m_clock.toggle_pause(clock_now());
  if (m_clock.paused()) {
    manager().IdleOff();
    // No idle calls now: a timer keeps looking for a save of the script.
    if (!m_script_watch.paths().empty()) manager().Timer(this, paused_watch_seconds);
  } else {
    manager().IdleOn();
  }
  // The overlay tells the new state at once; the show's pixels stay as they are.
  if (m_overlay.visible()) manager().PostRedisplay();
}

void ViewWindow::step_time(int sign) {
  m_clock.step(sign, clock_now());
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
