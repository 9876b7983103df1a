/*
 * Makes soundtracks with a click at each whole second and finds the clicks again in decoded
 * frames, so that timing can be checked after a change of format. click_wav writes the file,
 * converted passes it through ffmpeg, and click_onsets searches the decoded stereo samples.
 */
#include "soundtrack_files.h"

#include <cmath>
#include <cstdlib>

#include "audio_support.h"

namespace audio_test {

std::string click_wav(const std::string& name, int seconds, unsigned rate) {
  std::string data;
  data.reserve(static_cast<std::size_t>(seconds) * rate * 4);
  // 88 frames at 44100 Hz, about 2 ms.
  const unsigned click = rate / 500;
  for (int s = 0; s < seconds; ++s) {
    for (unsigned i = 0; i < rate; ++i) {
      // A faint hum under the clicks keeps a compressed file from being all padding.
      const double hum = 150 * std::sin(2 * 3.14159265 * 220 * (s * double(rate) + i) / rate);
      const short v = static_cast<short>(i < click ? 20000 * std::sin(i * 0.7) : hum);
      data += le16(static_cast<std::uint16_t>(v));
      data += le16(static_cast<std::uint16_t>(v));
    }
  }
  return write_file(name, pcm_file(2, rate, 16, data));
}

std::string converted(const std::string& wav, const std::string& name) {
  const std::string out = folder() + "/" + name;
  const std::string cmd = "ffmpeg -v error -y -i " + wav + " " + out;
  // An empty path means that the command failed.
  return std::system(cmd.c_str()) == 0 ? out : std::string();
}

std::vector<double> click_onsets(const std::vector<float>& frames, unsigned rate) {
  std::vector<double> onsets;
  const std::size_t n = frames.size() / 2;
  std::size_t quiet_until = 0;
  for (std::size_t f = 0; f < n; ++f) {
    const float v = std::fabs(frames[2 * f]) + std::fabs(frames[2 * f + 1]);
    // On a -1 to 1 scale the hum peaks near 2 * 150 / 32768 = 0.009, and a click near 1.2.
    if (f >= quiet_until && v > 0.05f) {
      onsets.push_back(static_cast<double>(f) / rate);
      quiet_until = f + rate / 4;  // one onset per click
    }
  }
  return onsets;
}

}  // namespace audio_test
