// The microsecond clock of the viewer: a millisecond tick times 1000, kept
// as an unsigned 64-bit value. Clock values are only ever subtracted, and
// their difference is read as signed, so a wrap of the value changes nothing.
#pragma once
#include <cstdint>
#include <functional>

namespace hokuva {

// Milliseconds from any fixed origin; only differences matter.
using tick_source_t = std::function<std::uint64_t()>;

// Microseconds, modulo 2^64.
using clock_value_t = std::uint64_t;

// The current clock value: the tick times 1000, modulo 2^64.
clock_value_t clock_now();

// Replaces the tick source (tests drive time with it); an empty function
// restores the steady clock.
void set_tick_source(tick_source_t source);

}  // namespace hokuva
