// Bars from the beats: the metre (2, 3 or 4 beats) and the beat that opens
// bar 1, from how the harmony changes from bar to bar and how the beats are
// accented.
#pragma once
#include <array>
#include <vector>

#include "onset_track.h"

namespace hokuva::detail {

struct bars_t {
  int per_bar = 4;
  int phase = 0;       // index of the first downbeat among the beats
  double margin = 0;   // how far the chosen phase beat the next best
};

using chroma_t = std::array<double, 12>;

// What each beat sounds like: its pitch classes (all and bass) and accent.
struct beat_sound_t {
  std::vector<chroma_t> chroma, bass;
  std::vector<double> low, attack, loud;
};

// Each beat from it to the next, its accents standardised over the piece.
beat_sound_t beat_sounds(const onset_track_t& track, const std::vector<double>& beats);
// The metre and phase whose downbeats stand out most from the other beats;
// only beats_per_bar when it is above 0.
bars_t find_bars(const beat_sound_t& sound, int beats_per_bar);

}  // namespace hokuva::detail
