// From the onset track to beats: qm-dsp's tempo tracker places a beat at a
// time, following the tempo as it moves; then ours: the beat level a
// listener taps, each beat moved onto the attack it sits on, the metre and
// bar 1 from harmonic change and accent, and where the map is unsure.
#pragma once
#include "hokuva/music/beat_map.h"
#include "onset_track.h"

namespace hokuva::detail {

// Beats, tempos, metre and unsure stretches of the map from the track; bars
// of beats_per_bar, or of the metre the music has when it is 0.
void track_beats(const onset_track_t& track, int beats_per_bar, beat_map_t& map);

}  // namespace hokuva::detail
