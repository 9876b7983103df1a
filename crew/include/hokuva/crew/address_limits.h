#pragma once
// What a firing system accepts as addresses: the module numbers, the size of
// a module, and how a module's pins become the system's own addresses (a
// Cobra module is one channel of 18 cues per 18 pins). One row of the table
// in address_limits.cpp per system; a new system is one more row.
#include <string_view>

namespace hokuva {

struct address_limits_t {
  const char* m_system = "generic";
  // The lowest module number, and why those below it are refused.
  int m_first_module = 0;
  const char* m_reserved = "";
  // The highest address (channel) a module's pins may reach; -1: no limit.
  int m_last_channel = -1;
  // Pins per channel: a module takes one channel per block of this many
  // pins. 0: a module is one channel, whatever its size.
  int m_channel_pins = 0;
  // The largest module; 0: any size.
  int m_most_pins = 0;
};

// The row of a system by its name; the generic row for a name it lacks.
const address_limits_t& address_limits(std::string_view system);

// How many channels a module of `pins` pins takes.
int module_channels(const address_limits_t& limits, int pins);

// The system's own address of a module's pin (1-based): its channel and cue.
struct system_address_t {
  int m_channel = 0;
  int m_cue = 0;
};
system_address_t system_address(const address_limits_t& limits, int module, int pin);

}  // namespace hokuva
