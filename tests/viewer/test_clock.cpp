// The microsecond clock: a millisecond tick times 1000, wrapping at 2^32.
#include <gtest/gtest.h>

#include <cstdint>

#include "hokuva/clock.h"

namespace {

TEST(Clock, IsTheTickTimesAThousandModulo2To32) {
  struct row {
    std::uint64_t tick;
    std::uint32_t clock;
  };
  const row rows[] = {
      {0, 0u},
      {1, 1000u},
      {4294967, 4294967000u},                // the last value before the wrap
      {4294968, 704u},                       // 4294968000 - 2^32
      {4294967296ull + 5, 5000u},            // a tick past 32 bits of its own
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
  const std::uint32_t a = hokuva::clock_now();
  const std::uint32_t b = hokuva::clock_now();
  EXPECT_NE(a, 7000u);
  // Differences stay meaningful across a wrap.
  EXPECT_LT(static_cast<std::uint32_t>(b - a), 1000000u);
}

}  // namespace
