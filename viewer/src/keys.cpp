// The keys: a table of key to player action, and the actions themselves.
#include <cstdlib>
#include <iostream>

#include "hokuva/viewer/clock.h"
#include "window_state.h"
#include "viewwindow.h"
#include "windowplacement.h"

namespace hokuva {

namespace {

using action_t = void (ViewWindow::*)();

struct key_action_t {
  int key;
  action_t action;
};

// Keys as typed (GLFW's characters, Enter as 13, Escape as 27, Ctrl+Z as 26).
const key_action_t s_keys[] = {
    {27, &ViewWindow::quit},
    {'q', &ViewWindow::quit},
    {13, &ViewWindow::restart},
    {' ', &ViewWindow::toggle_pause},
    {'+', &ViewWindow::raise_offset_unit},
    {'-', &ViewWindow::lower_offset_unit},
    {'*', &ViewWindow::raise_offset_factor},
    {'/', &ViewWindow::lower_offset_factor},
    {'f', &ViewWindow::toggle_fullscreen},
    {'l', &ViewWindow::toggle_look},
    {'L', &ViewWindow::toggle_look},
    {'[', &ViewWindow::slower},
    {']', &ViewWindow::faster},
    {'v', &ViewWindow::frame_show},
    {'h', &ViewWindow::toggle_overlay},
    {'c', &ViewWindow::record_cue},
    {'m', &ViewWindow::record_marker},
    {'t', &ViewWindow::record_tap},
    {'d', &ViewWindow::record_downbeat},
    {26, &ViewWindow::undo_recording},
    {'b', &ViewWindow::toggle_snap},
    {'e', &ViewWindow::next_effect},
    {'k', &ViewWindow::next_calibre},
    {'p', &ViewWindow::next_position},
};

// Keys GLFW names (arrows, Shift, Home), pressed.
const key_action_t s_special_keys[] = {
    {GLFW_KEY_LEFT, &ViewWindow::step_back},
    {GLFW_KEY_RIGHT, &ViewWindow::step_forward},
    {GLFW_KEY_LEFT_SHIFT, &ViewWindow::start_exposure},
    {GLFW_KEY_RIGHT_SHIFT, &ViewWindow::start_exposure},
    {GLFW_KEY_HOME, &ViewWindow::home_camera},
};

// The same keys released.
const key_action_t s_special_keys_up[] = {
    {GLFW_KEY_LEFT_SHIFT, &ViewWindow::end_exposure},
    {GLFW_KEY_RIGHT_SHIFT, &ViewWindow::end_exposure},
};

template <std::size_t N>
void act(ViewWindow& window, const key_action_t (&table)[N], int key) {
  for (const key_action_t& row : table)
    if (row.key == key) return (window.*row.action)();
}

void change_offset(int& value, int by, const char* label) {
  value += by;
  std::cout << label << value << std::endl;
  manager().PostRedisplay();
}

}  // namespace

void ViewWindow::keyboard(unsigned char key, int, int) { act(*this, s_keys, key); }
void ViewWindow::specialkey(int key, int, int) { act(*this, s_special_keys, key); }
void ViewWindow::specialkeyup(int key, int, int) { act(*this, s_special_keys_up, key); }

void ViewWindow::quit() { std::exit(1); }

void ViewWindow::raise_offset_unit() { change_offset(m_window.polyoffsetunit, +1, "polyoffsetunit: "); }
void ViewWindow::lower_offset_unit() { change_offset(m_window.polyoffsetunit, -1, "polyoffsetunit: "); }
void ViewWindow::raise_offset_factor() { change_offset(m_window.polyoffsetfactor, +1, "polyoffsetfactor: "); }
void ViewWindow::lower_offset_factor() { change_offset(m_window.polyoffsetfactor, -1, "polyoffsetfactor: "); }

void ViewWindow::slower() { set_speed(m_clock.speed() * 0.5f); }
void ViewWindow::faster() { set_speed(m_clock.speed() * 2.0f); }
void ViewWindow::step_back() { step_time(-1); }
void ViewWindow::step_forward() { step_time(+1); }

void ViewWindow::record_tap() { record_by_hand(false); }
void ViewWindow::record_downbeat() { record_by_hand(true); }
void ViewWindow::toggle_snap() { choose_next('b'); }
void ViewWindow::next_effect() { choose_next('e'); }
void ViewWindow::next_calibre() { choose_next('k'); }
void ViewWindow::next_position() { choose_next('p'); }

void ViewWindow::restart() { restart_show(false); }

// Show time 0 from now, every shell re-armed; pause state untouched. Enter
// also brings back the start camera; the show's own restart at its end
// keeps a camera the user has moved.
void ViewWindow::restart_show(bool keep_camera) {
  m_window.setup_modelview();
  m_clock.restart(clock_now());
  m_player.m_show->rearm();
  if (keep_camera) {
    if (!m_camera.is_specified()) apply_camera();
    return;
  }
  start_camera();
  // A paused show shows its new time at once, and stays at it.
  if (m_clock.paused()) play_moment();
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
  play_moment();
}

void ViewWindow::toggle_fullscreen() {
  if (m_window.fullscreen) {
    m_window.fullscreen = false;
    restore_window(window(), m_window);
  } else {
    m_window.fullscreen = true;
    cover_work_area(window(), m_window);
  }
  manager().PostRedisplay();
}

void ViewWindow::start_exposure() {
  if (m_exposure) return;
  m_exposure = true;
  m_player.look().begin_exposure(m_window.width, m_window.height);
  manager().PostRedisplay();
}

void ViewWindow::end_exposure() {
  if (!m_exposure) return;
  m_exposure = false;
  m_player.look().end_exposure();
  manager().PostRedisplay();
}

}  // namespace hokuva
