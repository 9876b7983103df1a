#include "hokuva/crew/address_limits.h"

#include <algorithm>
#include <iterator>

namespace hokuva {

namespace {

// Cobra: channels 0 to 199 of 18 cues each; modules of 6, 18, 36 or 72 pins,
// a 36- or 72-pin module taking 2 or 4 channels from its own number on.
// Channel 0 starts the script (its header's trigger), so no module has it.
const address_limits_t s_limits[] = {
    {"generic", 0, "", -1, 0, 0},
    {"cobra", 1, "channel 0 is the trigger channel of the script's header", 199, 18, 72},
};

}  // namespace

const address_limits_t& address_limits(std::string_view system) {
  auto it = std::find_if(std::begin(s_limits), std::end(s_limits),
                         [&](const address_limits_t& l) { return system == l.m_system; });
  return it == std::end(s_limits) ? s_limits[0] : *it;
}

int module_channels(const address_limits_t& limits, int pins) {
  if (limits.m_channel_pins <= 0) return 1;
  return std::max(1, (pins + limits.m_channel_pins - 1) / limits.m_channel_pins);
}

system_address_t system_address(const address_limits_t& limits, int module, int pin) {
  if (limits.m_channel_pins <= 0) return {module, pin};
  return {module + (pin - 1) / limits.m_channel_pins, (pin - 1) % limits.m_channel_pins + 1};
}

}  // namespace hokuva
