// A whole sound file decoded at once into float samples, for programs that
// mix sound themselves instead of playing it on a device.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace libwave {

struct decoded_sound_t {
  unsigned channels = 0;
  unsigned rate = 0;
  // Interleaved frames, full scale at -1 and 1.
  std::vector<float> samples;

  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads a RIFF/WAVE file of 8, 16, 24 or 32-bit PCM, 32 or 64-bit IEEE
// float, or IMA ADPCM. On failure returns false with the reason.
bool decode_all(const char* filename, decoded_sound_t& out, std::string& reason);

}  // namespace libwave
