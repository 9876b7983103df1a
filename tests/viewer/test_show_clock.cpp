// The show clock as a value: each move of the show time, far from and
// across the clock's wrap, driven by the clock values passed in.
#include <gtest/gtest.h>

#include <cstdint>

#include "show_clock.h"

namespace {

using hokuva::clock_value_t;
using hokuva::show_clock_t;

constexpr clock_value_t second = 1000000u;

TEST(ShowClock, EachMoveGivesTheShowTimeItSays) {
  struct row {
    const char* what;
    clock_value_t origin;  // the clock value show time 0 starts at
  };
  for (const row& r : {row{"far from the wrap", 5 * second}, row{"across the wrap", 0u - 3 * second}}) {
    SCOPED_TRACE(r.what);
    show_clock_t c;
    c.restart(r.origin);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 2 * second), 2.0f);
    c.seek(10.0f, r.origin + 2 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 3 * second), 11.0f);
    // Twice the speed from 11 s on: one clock second is two show seconds.
    c.set_speed(2.0f, r.origin + 3 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 4 * second), 13.0f);
    c.step(-1, r.origin + 4 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 4 * second), 12.0f);
    // A pause holds the time, a step while paused moves it, and the show
    // goes on from there once it is over.
    c.toggle_pause(r.origin + 4 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 9 * second), 12.0f);
    c.step(+1, r.origin + 9 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 20 * second), 13.0f);
    EXPECT_EQ(c.paused_at(), r.origin + 9 * second) << "the pause is anchored at the step";
    c.toggle_pause(r.origin + 10 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 11 * second), 15.0f);
    // The music heard at 30 s sets the show time.
    c.follow(30.0 * 1e6, r.origin + 12 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 12 * second), 30.0f);
    c.restart(r.origin + 13 * second);
    EXPECT_FLOAT_EQ(c.seconds(r.origin + 13 * second), 0.0f);
    EXPECT_FALSE(c.paused());
  }
}

TEST(ShowClock, SpeedStaysWithinItsLimits) {
  show_clock_t c;
  c.restart(0);
  c.set_speed(100.0f, 0);
  EXPECT_EQ(c.speed(), 4.0f);
  c.set_speed(0.0f, 0);
  EXPECT_EQ(c.speed(), 0.125f);
}

}  // namespace
