// A sound object with the library's own parsing and nothing of the device.
#pragma once
#include "libwave/wave.h"

namespace audio_test {

class plain_wave : public libwave::wave_t {
 public:
  bool load(const char* filename) override { return wave_t::load(filename); }
  std::size_t offset(const unsigned char* p) const { return static_cast<std::size_t>(p - m_image.begin()); }
};

}  // namespace audio_test
