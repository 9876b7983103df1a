/*
 * Gives the viewer its time in microseconds, counted from a replaceable source of milliseconds
 * that starts out as the steady clock.
 */
#include "hokuva/viewer/clock.h"

#include <chrono>
#include <utility>

namespace hokuva {

namespace {

std::uint64_t steady_milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

tick_source_t& tick_source() {
  static tick_source_t source = steady_milliseconds;
  return source;
}

}  // namespace

clock_value_t clock_now() {
  return tick_source()() * 1000u;
}

// An empty source brings the steady clock back.
void set_tick_source(tick_source_t source) {
  tick_source() = source ? std::move(source) : tick_source_t(steady_milliseconds);
}

}  // namespace hokuva
