// What the beat tracker works from, made in one pass over the decoded music:
// aubio's onsets and complex-domain onset detection function, and per frame the
// pitch classes and the low-band energy that bars are found from.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace hokuva::detail {

struct onset_track_t {
  double hop_seconds = 0;
  std::vector<float> novelty;  // aubio's onset detection function, one value per hop
  std::vector<float> loudness; // RMS of the mono mix, one value per hop
  std::vector<double> onsets;  // seconds, as aubio's peak picking places them
  std::vector<float> accents;  // for each onset, how loud it strikes
  double duration = 0;

  // aubio's complex-domain detection function, one value per df_hop_seconds.
  double df_hop_seconds = 0;
  std::vector<double> df;
  // Per frame of frame_hop_seconds: energy in twelve pitch classes over the
  // whole range and over the bass, and the energy below 150 Hz.
  double frame_hop_seconds = 0;
  std::vector<std::array<float, 12>> chroma;
  std::vector<std::array<float, 12>> bass_chroma;
  std::vector<float> low;
};

// Decodes the music piece by piece and fills the track; false after one line
// on the standard error stream.
bool detect_onsets(const std::string& music_path, onset_track_t& track);

}  // namespace hokuva::detail
