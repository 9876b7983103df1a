// From onsets to beats: a local tempo per window of the music, stretches of
// steady tempo, one beat grid fitted to each stretch's onsets, bars counted
// from the loudest beat phase.
#pragma once
#include "hokuva/beat_map.h"
#include "onset_track.h"

namespace hokuva::detail {

struct grid_t {
  double origin = 0;  // a beat time
  double period = 0;  // seconds per beat
};

// The tempo (seconds per beat) the onsets between from and to repeat at,
// between 50 and 190 beats per minute; 0 when they do not repeat.
double local_period(const onset_track_t& track, double from, double to);
// The grid through the onsets of [from, to] that beat near `period`.
grid_t fit_grid(const onset_track_t& track, double from, double to, double period);
// Beats, tempos and tempo of the map from the track; bars of beats_per_bar.
void track_beats(const onset_track_t& track, int beats_per_bar, beat_map_t& map);

}  // namespace hokuva::detail
