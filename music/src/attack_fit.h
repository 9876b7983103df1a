// Placing each beat on the attacks of the beats around it: a smooth curve
// through their attack times, which the tracker's own beat-to-beat wander
// and one misplaced attack do not move.
#pragma once
#include <vector>

#include "onset_track.h"

namespace hokuva::detail {

// Each beat moves onto a parabola (time against beat number) through the
// attacks of it and its neighbours. The parabola is the one most of those
// attacks lie on, so an attack a lossy encoding moved early or a note off
// the beat does not count; a beat with too few such attacks stays where it is.
void fit_to_attacks(const onset_track_t& track, std::vector<double>& beats);

}  // namespace hokuva::detail
