// A beat map worked out from the music itself with aubio's onset detection:
// a tempo per steady stretch, beat grids fitted to the onsets, bars counted
// from the loudest beat phase.
#pragma once
#include <string>

#include "hokuva/beat_map.h"

namespace hokuva {

struct analysis_options_t {
  int beats_per_bar = 4;
};

// Decodes the music piece by piece and fills the map (identity, duration,
// tempo, beats, onsets; no markers); false after one line on the standard
// error stream. Music without a steady beat gives a map without beats.
bool analyse_music(const std::string& music_path, beat_map_t& map, const analysis_options_t& options = {});

}  // namespace hokuva
