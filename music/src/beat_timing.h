// Placing the tracker's beats: onto the attacks, around tempo changes,
// within the music; and the stretches of steady tempo they make.
#pragma once
#include <vector>

#include "hokuva/music/beat_map.h"
#include "onset_track.h"

namespace hokuva::detail {

// The tracker places a beat at the peak of the detection function, which a
// slow attack (bowed strings, pads) moves late. Each beat moves by the
// median distance of the attacks near its neighbours' beats to them.
void align_to_attacks(const onset_track_t& track, std::vector<double>& beats);

// The beats from the first sound to the last: none in the silence before
// or after the music (sound: a hop louder than -60 dB).
void trim_to_music(const onset_track_t& track, std::vector<double>& beats);

// Stretches of steady tempo over the beats: a new one where the tempo of the
// next few beats leaves the stretch's own by more than 4 %.
void steady_stretches(const std::vector<beat_t>& beats, beat_map_t& map);

// The tracker's tempo path moves a few seconds ahead of a sudden change, and
// the beats it places meanwhile fall between the two grids. Around each
// change the old grid runs on and the new one runs back; the change goes
// where the attacks best support the old grid before it and the new after.
void mend_tempo_changes(const onset_track_t& track, std::vector<double>& times);

}  // namespace hokuva::detail
