// The microsecond clock: a millisecond tick times 1000, wrapping at 2^64.
#include <gtest/gtest.h>

#include <cstdint>

#include "hokuva/viewer/clock.h"

namespace {

TEST(Clock, IsTheTickTimesAThousandModulo2To64) {
  struct row {
    std::uint64_t tick;
    std::uint64_t clock;
  };
  const row rows[] = {
      {0, 0u},
      {1, 1000u},
      {4294968, 4294968000u},                               // past 2^32 microseconds
      {10800000, 10800000000u},                             // three hours
      {18446744073709551ull, 18446744073709551000ull},      // the last value before the wrap
      {18446744073709552ull, 384u},                         // 18446744073709552000 - 2^64
  };
  for (const row& r : rows) {
    hokuva::set_tick_source([&] { return r.tick; });
    EXPECT_EQ(hokuva::clock_now(), r.clock) << r.tick;
  }
  hokuva::set_tick_source({});
}

TEST(Clock, SteadySourceIsRestoredAndMonotonic) {
  hokuva::set_tick_source([] { return std::uint64_t{7}; });
  hokuva::set_tick_source({});
  const hokuva::clock_value_t a = hokuva::clock_now();
  const hokuva::clock_value_t b = hokuva::clock_now();
  EXPECT_NE(a, 7000u);
  // Differences stay meaningful across a wrap.
  EXPECT_LT(b - a, 1000000u);
}

}  // namespace
