// What the beat tracker works from: aubio's onset detection run over the
// decoded music, hop by hop.
#pragma once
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
};

// Decodes the music piece by piece and fills the track; false after one line
// on the standard error stream.
bool detect_onsets(const std::string& music_path, onset_track_t& track);

}  // namespace hokuva::detail
