/*
 * Loads a whole WAV file into memory and walks its RIFF chunks, with le decoding the little-endian
 * numbers. The fmt chunk sets the layout that the data chunk is then split by, so it has to come
 * first. Reading ends with success at the first data chunk; other chunks are skipped, and an
 * unsupported sample format returns false.
 */
#pragma once
// Reads the WAV files of the tests: 16-bit PCM or 32-bit float, any channel
// count, as floats per channel.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace crew_test {

struct wav_data_t {
  int m_channels = 0;
  int m_rate = 0;
  int m_format = 0;  // 1 PCM, 3 float
  int m_bits = 0;
  std::vector<std::vector<float>> m_samples;  // per channel
};

// Goes from the last byte to the first, so 80 BB 00 00 gives 0xBB80, or 48000. The cast to uint8_t
// keeps bytes from 0x80 up from being sign-extended.
inline uint32_t le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

inline bool read_wav(const std::string& path, wav_data_t& wav) {
  const std::string s = test_support::read_file(path);
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
  size_t at = 12;
  while (at + 8 <= s.size()) {
    const std::string id = s.substr(at, 4);
    const uint32_t size = le(s, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      wav.m_format = le(s, body, 2);
      wav.m_channels = le(s, body + 2, 2);
      wav.m_rate = le(s, body + 4, 4);
      wav.m_bits = le(s, body + 14, 2);
      // 0xfffe marks the extensible header, whose real format code opens the sub-format field 24
      // bytes in.
      if (wav.m_format == 0xfffe) wav.m_format = le(s, body + 24, 2);
    } else if (id == "data") {
      if (wav.m_channels == 0) return false;
      const size_t bytes = wav.m_bits / 8;
      // A size larger than the file is cut to the bytes present, and an incomplete last frame is
      // dropped.
      const size_t frames = std::min<size_t>(size, s.size() - body) / (bytes * wav.m_channels);
      wav.m_samples.assign(wav.m_channels, std::vector<float>(frames));
      for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < wav.m_channels; ++c) {
          const size_t p = body + (f * wav.m_channels + c) * bytes;
          if (wav.m_format == 3 && bytes == 4) {
            const uint32_t bits = le(s, p, 4);
            float value;
            std::memcpy(&value, &bits, 4);
            wav.m_samples[c][f] = value;
          } else if (wav.m_format == 1 && bytes == 2) {
            wav.m_samples[c][f] = static_cast<int16_t>(le(s, p, 2)) / 32768.0f;
          } else {
            return false;
          }
        }
      return true;
    }
    // Chunks are padded to even length: a size of 5 takes up 6 bytes.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace crew_test
