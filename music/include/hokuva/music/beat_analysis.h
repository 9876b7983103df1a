// A beat map worked out from the music itself: qm-dsp's tempo tracker over
// its onset detection function, beat by beat; the beat level, attacks from
// aubio, metre and bar 1 from harmonic change and accent; the stretches it
// is unsure of.
#pragma once
#include <string>

#include "hokuva/music/beat_map.h"

namespace hokuva {

struct analysis_options_t {
  int beats_per_bar = 4;
  // Bars of the metre the music has (2, 3 or 4 beats), not beats_per_bar.
  bool find_metre = false;
};

// Decodes the music piece by piece and fills the map (identity, duration,
// tempo, beats, onsets, unsure stretches; no markers); false after one line on
// the standard error stream. Music without a steady beat gives a map without
// beats.
bool analyse_music(const std::string& music_path, beat_map_t& map, const analysis_options_t& options = {});

}  // namespace hokuva
