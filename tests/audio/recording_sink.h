// A sink that keeps every block a decoder sends, for tests without a device.
#pragma once
#include <string>
#include <vector>

#include "libwave/decoder.h"
#include "libwave/wave.h"

namespace audio_test {

class recording_sink : public libwave::send_t {
 public:
  using send_t::send_t;
  bool send(const void* data, std::size_t bytes) override {
    m_sends.emplace_back(static_cast<const char*>(data), bytes);
    if (m_stop_after && m_sends.size() >= m_stop_after) m_wave->m_stop = true;
    return m_result;
  }
  std::vector<short> samples(std::size_t i = 0) const {
    std::vector<short> s(m_sends.at(i).size() / 2);
    for (std::size_t k = 0; k < s.size(); ++k)
      s[k] = static_cast<short>(static_cast<unsigned char>(m_sends[i][2 * k]) |
                                static_cast<unsigned char>(m_sends[i][2 * k + 1]) << 8);
    return s;
  }

  std::vector<std::string> m_sends;
  bool m_result = true;
  std::size_t m_stop_after = 0;  // raises the sound's stop flag after this many sends
};

}  // namespace audio_test
