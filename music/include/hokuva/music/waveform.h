// A waveform to draw under a timeline: the music split into equal buckets,
// each with its lowest and highest sample and its loudness.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace hokuva {

struct waveform_bucket_t {
  float low = 0;   // lowest sample of either channel
  float high = 0;  // highest sample of either channel
  float rms = 0;   // root mean square of the mono mix
};

// `buckets` equal spans over the music, decoded piece by piece (the track is
// never held whole); false after one line on the standard error stream.
// Music of unknown length from its container is decoded twice: once to count it.
bool summarise_waveform(const std::string& music_path, std::size_t buckets, std::vector<waveform_bucket_t>& out);

}  // namespace hokuva
