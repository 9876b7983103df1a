// The microsecond clock of the viewer: a millisecond tick times 1000, kept
// as an unsigned 32-bit value that wraps about every 71.6 minutes.
#pragma once
#include <cstdint>
#include <functional>

namespace hokuva {

// Milliseconds from any fixed origin; only differences matter.
using tick_source_t = std::function<std::uint64_t()>;

// The current clock value: the tick times 1000, modulo 2^32.
std::uint32_t clock_now();

// Replaces the tick source (tests drive time with it); an empty function
// restores the steady clock.
void set_tick_source(tick_source_t source);

}  // namespace hokuva
