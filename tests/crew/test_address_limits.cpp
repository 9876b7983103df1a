// The firing systems' address table: a module's pins to the system's own
// channel and cue, and the channels a module takes.
#include <gtest/gtest.h>

#include "hokuva/crew/address_limits.h"

namespace {

using namespace hokuva;

struct address_case_t {
  const char* system;
  int module, pin;
  int channel, cue;
};

TEST(address_limits, pins_become_the_systems_channels_and_cues) {
  const address_case_t cases[] = {
      {"generic", 7, 40, 7, 40},  // a module is one channel, whatever its size
      {"cobra", 4, 1, 4, 1},      {"cobra", 4, 18, 4, 18},
      {"cobra", 4, 19, 5, 1},     // the second 18-cue block is the next channel
      {"cobra", 4, 72, 7, 18},    // a 72-pin module ends on its fourth channel
      {"no such system", 3, 25, 3, 25},  // read as generic
  };
  for (const address_case_t& c : cases) {
    const system_address_t a = system_address(address_limits(c.system), c.module, c.pin);
    EXPECT_EQ(a.m_channel, c.channel) << c.system << " " << c.module << "/" << c.pin;
    EXPECT_EQ(a.m_cue, c.cue) << c.system << " " << c.module << "/" << c.pin;
  }
}

TEST(address_limits, cobra_modules_take_a_channel_per_18_pins) {
  const address_limits_t& cobra = address_limits("cobra");
  EXPECT_EQ(module_channels(cobra, 6), 1);
  EXPECT_EQ(module_channels(cobra, 18), 1);
  EXPECT_EQ(module_channels(cobra, 36), 2);
  EXPECT_EQ(module_channels(cobra, 72), 4);
  EXPECT_EQ(module_channels(address_limits("generic"), 72), 1);
}

}  // namespace
