// The show clock: show time from clock values, playback speed and seeking.
#include <cmath>
#include <cstdint>

#include "hokuva/clock.h"
#include "viewglobals.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// Clock units for a stretch of show time at a speed, wrapping as the clock does.
std::uint32_t clock_span(double show_microseconds, float speed) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(show_microseconds / speed)));
}

}  // namespace

// Converting each clock value to float first loses up to 256 us far from
// zero and turns the show time negative when the clock wraps; their
// difference modulo 2^32, read as signed, is exact and survives the wrap.
float ViewWindow::show_time_at(std::uint32_t clock) const {
  return static_cast<float>(static_cast<std::int32_t>(clock - m_starttime)) * m_speed;
}

float ViewWindow::current_show_time() const {
  return show_time_at(m_pause ? m_pausetime : clock_now()) / 1000000.0f;
}

void ViewWindow::skip_sounds_before(float t) {
  // The same comparisons as the evaluation: in play once past the launch,
  // burst once the flight time passes the burst time.
  for (firework_t& f : m_fireworks) {
    f.launched = f.launchtime < t;
    f.exploded = f.launched && !(f.bursttime >= t - f.launchtime);
  }
}

void ViewWindow::seek(float t) {
  const std::uint32_t now = clock_now();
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
  const std::uint32_t at = m_pause ? m_pausetime : clock_now();
  const double shown = static_cast<double>(static_cast<std::int32_t>(at - m_starttime)) * m_speed;
  m_speed = speed;
  m_starttime = at - clock_span(shown, m_speed);
  manager().PostRedisplay();
}

}  // namespace hokuva
