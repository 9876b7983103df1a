// What the beat tracker reads off the onset track at a time or over beats,
// and small statistics over lists of numbers.
#pragma once
#include <array>
#include <vector>

#include "onset_track.h"

namespace hokuva::detail {

double mean(const std::vector<double>& v);
double median(std::vector<double> v);
// To zero mean and unit deviation (all zero when the values do not vary).
void standardise(std::vector<double>& v);
// The strongest detection value within `reach` seconds of t.
double df_peak(const onset_track_t& track, double t, double reach = 0.025);
// How loud the music is at t: the loudest hop of the next few.
double loudness_at(const onset_track_t& track, double t);
// How much the low band's energy rises at t (a kick, a bass note), not
// how much there is: a held bass note is no accent.
double low_at(const onset_track_t& track, double t);
// Pitch classes of the frames from `from` to `to`, scaled to unit length.
std::array<double, 12> chroma_between(const std::vector<std::array<float, 12>>& frames, const onset_track_t& track,
                                      double from, double to);

}  // namespace hokuva::detail
