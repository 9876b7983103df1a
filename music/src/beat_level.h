// The beat level a listener taps, chosen over the level qm-dsp's tracker
// found: its half, its double, or in compound time three of its beats as two.
#pragma once
#include <vector>

#include "onset_track.h"

namespace hokuva::detail {

// The level a listener taps. Harmony moves once a bar, so the metre the
// tracker's beats fall into shows a level it got wrong: two beats a bar with
// strong attacks half way between them are the halves of a fast four; three
// a bar with strong attacks between them are a compound bar's eighths in
// pairs. Otherwise the tracker's level stands.
std::vector<double> tapped_level(const onset_track_t& track, const std::vector<double>& beats);
// True when the beats divide in three (compound time: 6/8, 9/8, 12/8):
// attacks a third and two thirds of the way clearly stronger than half way.
bool compound_beats(const onset_track_t& track, const std::vector<double>& beats);

}  // namespace hokuva::detail
