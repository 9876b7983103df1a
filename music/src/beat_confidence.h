// Where a beat map is unsure of itself: bar 1, tempo changes, quiet music.
#pragma once
#include "bar_finder.h"
#include "hokuva/music/beat_map.h"
#include "onset_track.h"

namespace hokuva::detail {

// Where the map is unsure: bar 1 when the downbeat phase barely won, beats
// whose interval breaks from their neighbours' (a sudden tempo change, a
// beat placed wrong), and stretches of beats the music hardly sounds.
void find_unsure(const onset_track_t& track, const bars_t& bars, beat_map_t& map);

}  // namespace hokuva::detail
