// The offline sound track of a render: one sound started at given show
// times, mixed in floating point, then limited so that it never clips.
#pragma once
#include <cstddef>
#include <vector>

namespace hokuva_render {

// Stereo frames from show time `from`: a copy of `sound` (interleaved
// stereo at `rate`) starts at each of `times` on the nearest sample;
// sounds that began before `from` are heard from their middle on.
std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<double>& times, double from,
                             std::size_t frames, int rate);

// Scales the track down where its peaks pass `ceiling`: the gain falls
// ahead of a peak within 5 ms and comes back over 200 ms, so nothing clicks.
// The default leaves room for the overshoot of lossy codecs (about 2 dB).
void limit_track(std::vector<float>& track, int rate, float ceiling = 0.8f);

}  // namespace hokuva_render
