// Sound converted to the rate and layout of a video's sound track.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace hokuva_media {

// `frames` interleaved float frames of `channels` channels at `rate`
// become interleaved stereo at `out_rate` (mono is copied to both sides).
bool resample_to_stereo(const float* samples, std::size_t frames, int channels, int rate, int out_rate,
                        std::vector<float>& out, std::string& reason);

}  // namespace hokuva_media
