// Moving the show in time: seeks and speed, through the show clock.
#include "hokuva/viewer/clock.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

float ViewWindow::current_show_time() const { return m_clock.seconds(clock_now()); }

void ViewWindow::skip_sounds_before(float t) {
  // The same comparisons as the evaluation: in play once past the launch,
  // burst once the flight time passes the burst time.
  m_player.m_show->skip_sounds_before(t);
}

void ViewWindow::seek(float t) {
  m_clock.seek(t, clock_now());
  skip_sounds_before(t);
  play_moment();
}

void ViewWindow::set_speed(float speed) {
  m_clock.set_speed(speed, clock_now());
  manager().PostRedisplay();
}

}  // namespace hokuva
