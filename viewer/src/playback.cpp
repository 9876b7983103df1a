// The show clock: show time from clock values, playback speed and seeking.
#include <cmath>
#include <cstdint>

#include "hokuva/viewer/clock.h"
#include "viewglobals.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// Clock units for a stretch of show time at a speed, wrapping as the clock does.
clock_value_t clock_span(double show_microseconds, float speed) {
  return static_cast<clock_value_t>(static_cast<std::int64_t>(std::llround(show_microseconds / speed)));
}

// Microseconds of show time between two clock values at a speed.
double shown_between(clock_value_t start, clock_value_t clock, float speed) {
  return static_cast<double>(static_cast<std::int64_t>(clock - start)) * speed;
}

}  // namespace

// Converting each clock value to float first loses precision far from zero
// and turns the show time negative when the clock wraps; their difference
// modulo 2^64, read as signed, is exact, survives the wrap and spans any
// show at any speed.
float ViewWindow::show_time_at(clock_value_t clock) const {
  return static_cast<float>(shown_between(m_starttime, clock, m_speed));
}

float ViewWindow::current_show_time() const {
  return show_time_at(m_pause ? m_pausetime : clock_now()) / 1000000.0f;
}

void ViewWindow::skip_sounds_before(float t) {
  // The same comparisons as the evaluation: in play once past the launch,
  // burst once the flight time passes the burst time.
  m_show->skip_sounds_before(t);
}

void ViewWindow::seek(float t) {
  const clock_value_t now = clock_now();
  m_starttime = now - clock_span(static_cast<double>(t) * 1000000.0, m_speed);
  // A paused show stays paused at the new time.
  if (m_pause) m_pausetime = now;
  skip_sounds_before(t);
  idle();
  manager().PostRedisplay();
}

// The show time goes on from where it is; only its rate changes.
void ViewWindow::set_speed(float speed) {
  if (!(speed >= slowest_speed)) speed = slowest_speed;
  if (!(speed <= fastest_speed)) speed = fastest_speed;
  const clock_value_t at = m_pause ? m_pausetime : clock_now();
  const double shown = shown_between(m_starttime, at, m_speed);
  m_speed = speed;
  m_starttime = at - clock_span(shown, m_speed);
  manager().PostRedisplay();
}

}  // namespace hokuva
