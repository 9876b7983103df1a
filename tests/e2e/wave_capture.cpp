/*
 * Turns a wave file into mono float samples and finds the times at which sounds start in them.
 * read_capture walks the file's chunks, taking the layout from the format chunk and averaging the
 * channels of each frame in the data chunk. read_capture_channel has sox write one channel to a
 * file beside the original and reads that the same way. sound_onsets works on the samples of
 * either.
 */
#include "wave_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace e2e {

capture read_capture_channel(const std::string& path, int channel) {
  const std::string mono = path + ".channel" + std::to_string(channel) + ".wav";
  const std::string command = "sox -V1 '" + path + "' -b 16 '" + mono + "' remix " + std::to_string(channel);
  if (std::system(command.c_str()) != 0) return {};
  return read_capture(mono);
}

namespace {

// Little-endian: 44 AC 00 00 in hex gives 44100. The top byte is cast first because shifting 128
// or more by 24 would overflow an int.
std::uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

capture read_capture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  capture c;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) return c;
  int format = 0, channels = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + at;
    std::size_t size = u32(chunk + 4);
    const std::size_t body = at + 8;
    if (!std::memcmp(chunk, "fmt ", 4) && body + 16 <= bytes.size()) {
      format = u16(chunk + 8);
      channels = u16(chunk + 10);
      c.rate = static_cast<int>(u32(chunk + 12));
      bits = u16(chunk + 22);
      // In the extensible format the real code is the first two bytes of the subformat field, 24
      // bytes into the body.
      if (format == 0xFFFE && body + 26 <= bytes.size()) format = u16(chunk + 8 + 24);
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      // The format chunk has to come before the data; without it channels is still 0 and the
      // result is empty.
      if (channels <= 0 || (bits != 16 && bits != 32)) return {};
      const std::size_t frame = static_cast<std::size_t>(channels) * bits / 8;
      // Two 16-bit channels make a frame of 4 bytes; an incomplete last frame is dropped.
      for (std::size_t f = body; f + frame <= body + size; f += frame) {
        float sum = 0;
        for (int ch = 0; ch < channels; ++ch) {
          const unsigned char* s = bytes.data() + f + ch * bits / 8;
          if (bits == 16) {
            sum += static_cast<std::int16_t>(u16(s)) / 32768.0f;
          } else if (format == 3) {
            float v;
            std::memcpy(&v, s, 4);
            sum += v;
          } else {
            sum += static_cast<std::int32_t>(u32(s)) / 2147483648.0f;
          }
        }
        c.mono.push_back(sum / channels);
      }
      return c;
    }
    // Chunks are padded to even length: a size of 5 moves on by 8 + 6 bytes.
    at = body + size + (size & 1);
  }
  return {};
}

std::vector<double> sound_onsets(const capture& c) {
  std::vector<double> onsets;
  if (c.rate <= 0) return onsets;
  const std::size_t window = static_cast<std::size_t>(c.rate / 100);
  std::vector<double> rms;
  for (std::size_t i = 0; i + window <= c.mono.size(); i += window) {
    double sum = 0;
    for (std::size_t j = i; j < i + window; ++j) sum += double(c.mono[j]) * c.mono[j];
    rms.push_back(std::sqrt(sum / window));
  }
  if (rms.empty()) return onsets;
  const double loudest = *std::max_element(rms.begin(), rms.end());
  // With a loudest window of 0.4 the floor is 0.02. The fixed minimum keeps a silent capture free
  // of onsets.
  const double floor = std::max(loudest * 0.05, 1e-4);
  // A sound starts where the level rises to three times the level of the
  // preceding 100 ms; a new onset needs 300 ms since the last one.
  for (std::size_t i = 0; i < rms.size(); ++i) {
    double before = 0;
    const std::size_t from = i >= 10 ? i - 10 : 0;
    for (std::size_t j = from; j < i; ++j) before = std::max(before, rms[j]);
    // After a level of 0.1 a window needs 0.3. At the very start before is 0, so the floor alone
    // decides.
    if (rms[i] < floor || rms[i] < 3 * before) continue;
    const double t = static_cast<double>(i) / 100.0;
    if (onsets.empty() || t - onsets.back() > 0.3) onsets.push_back(t);
  }
  return onsets;
}

}  // namespace e2e
