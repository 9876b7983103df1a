// The show clock: the show time read from the viewer's clock, started,
// paused, run faster or slower, moved to a time and restarted. One value
// owns all of it; clock values are passed in, so it is driven as a test
// drives the tick.
#pragma once
#include "hokuva/viewer/clock.h"

namespace hokuva {

class show_clock_t {
 public:
  // Show time 0 at `now`; a paused clock stays paused there.
  void restart(clock_value_t now);
  // Microseconds of show time at a clock value: the clock difference taken
  // in 64 bits (so it survives the clock's wrap), then scaled.
  float time_at(clock_value_t clock) const;
  // The show time at `now` in seconds, frozen while paused.
  float seconds(clock_value_t now) const;
  // Show time t seconds from `now` on; a paused clock stays paused at it.
  void seek(float t, clock_value_t now);
  // One second of show time forward (sign > 0) or back, from `now`.
  void step(int sign, clock_value_t now);
  // The show time goes on from where it is; only its rate changes.
  void set_speed(float speed, clock_value_t now);
  void toggle_pause(clock_value_t now);
  // The show time is `shown` microseconds at `now` (the music's position heard).
  void follow(double shown, clock_value_t now);

  bool paused() const { return m_paused; }
  float speed() const { return m_speed; }
  // Where show time 0 lies on the clock, and where a pause holds it.
  clock_value_t start() const { return m_start; }
  clock_value_t paused_at() const { return m_paused_at; }

 private:
  clock_value_t m_start = 0;
  clock_value_t m_paused_at = 0;
  bool m_paused = false;
  float m_speed = 1.0f;
};

}  // namespace hokuva
