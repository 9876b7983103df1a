#include "show_clock.h"

#include <cmath>
#include <cstdint>

#include "options.h"

namespace hokuva {

namespace {

constexpr clock_value_t one_second = 1000000u;

// Clock units for a stretch of show time at a speed, wrapping as the clock does.
clock_value_t clock_span(double show_microseconds, float speed) {
  return static_cast<clock_value_t>(static_cast<std::int64_t>(std::llround(show_microseconds / speed)));
}

// Microseconds of show time between two clock values at a speed.
double shown_between(clock_value_t start, clock_value_t clock, float speed) {
  return static_cast<double>(static_cast<std::int64_t>(clock - start)) * speed;
}

}  // namespace

void show_clock_t::restart(clock_value_t now) {
  m_start = now;
  m_paused_at = now;
}

// Converting each clock value to float first loses precision far from zero
// and turns the show time negative when the clock wraps; their difference
// modulo 2^64, read as signed, is exact, survives the wrap and spans any
// show at any speed.
float show_clock_t::time_at(clock_value_t clock) const {
  return static_cast<float>(shown_between(m_start, clock, m_speed));
}

float show_clock_t::seconds(clock_value_t now) const { return time_at(m_paused ? m_paused_at : now) / 1000000.0f; }

void show_clock_t::seek(float t, clock_value_t now) {
  m_start = now - clock_span(static_cast<double>(t) * 1000000.0, m_speed);
  if (m_paused) m_paused_at = now;
}

// All arithmetic on clock values wraps modulo 2^64.
void show_clock_t::step(int sign, clock_value_t now) {
  // One second of show time, in clock units at the playback speed.
  const auto scaled = static_cast<clock_value_t>(static_cast<float>(one_second) / m_speed);
  const clock_value_t by = sign > 0 ? scaled : 0u - scaled;
  if (!m_paused) {
    m_start -= by;
  } else {
    // The pause moves by the step and is anchored now.
    m_paused_at += by;
    m_start += now - m_paused_at;
    m_paused_at = now;
  }
}

void show_clock_t::set_speed(float speed, clock_value_t now) {
  if (!(speed >= slowest_speed)) speed = slowest_speed;
  if (!(speed <= fastest_speed)) speed = fastest_speed;
  const clock_value_t at = m_paused ? m_paused_at : now;
  const double shown = shown_between(m_start, at, m_speed);
  m_speed = speed;
  m_start = at - clock_span(shown, m_speed);
}

void show_clock_t::toggle_pause(clock_value_t now) {
  m_paused = !m_paused;
  if (m_paused)
    m_paused_at = now;
  else
    // The start moves on by the length of the pause.
    m_start += now - m_paused_at;
}

void show_clock_t::follow(double shown, clock_value_t now) {
  m_start = now - static_cast<clock_value_t>(std::llround(shown / m_speed));
}

}  // namespace hokuva
