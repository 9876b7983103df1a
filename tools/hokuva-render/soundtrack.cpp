#include "soundtrack.h"

#include <algorithm>
#include <cmath>

namespace hokuva_render {

std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<double>& times, double from,
                             std::size_t frames, int rate) {
  std::vector<float> track(2 * frames, 0.0f);
  const long long length = static_cast<long long>(sound.size() / 2);
  const long long total = static_cast<long long>(frames);
  for (const double t : times) {
    const long long start = std::llround((t - from) * rate);
    const long long begin = std::max(0LL, start), end = std::min(total, start + length);
    for (long long n = begin; n < end; ++n) {
      track[2 * n] += sound[2 * (n - start)];
      track[2 * n + 1] += sound[2 * (n - start) + 1];
    }
  }
  return track;
}

void limit_track(std::vector<float>& track, int rate, float ceiling) {
  const std::size_t frames = track.size() / 2;
  if (frames == 0) return;
  // The gain each frame needs on its own.
  std::vector<float> gain(frames);
  for (std::size_t n = 0; n < frames; ++n) {
    const float peak = std::max(std::fabs(track[2 * n]), std::fabs(track[2 * n + 1]));
    gain[n] = peak > ceiling ? ceiling / peak : 1.0f;
  }
  // Backwards: the gain may fall by at most `attack` a frame, so it is down
  // before the peak arrives. Forwards: it rises by at most `release`.
  const float attack = 1.0f / std::max(1.0f, 0.005f * static_cast<float>(rate));
  const float release = 1.0f / std::max(1.0f, 0.2f * static_cast<float>(rate));
  for (std::size_t n = frames - 1; n-- > 0;) gain[n] = std::min(gain[n], gain[n + 1] + attack);
  for (std::size_t n = 1; n < frames; ++n) gain[n] = std::min(gain[n], gain[n - 1] + release);
  for (std::size_t n = 0; n < frames; ++n) {
    track[2 * n] = std::clamp(track[2 * n] * gain[n], -ceiling, ceiling);
    track[2 * n + 1] = std::clamp(track[2 * n + 1] * gain[n], -ceiling, ceiling);
  }
}

}  // namespace hokuva_render
