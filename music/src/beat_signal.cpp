/*
 * Measures what the onset track holds around a time, and reduces lists of numbers to simple
 * statistics. Each reading turns seconds into indexes with the hop of the array it reads: df,
 * loudness and the frames have their own. Index ranges are cut to the array, and a range with
 * nothing in it reads as zero.
 */
#include "beat_signal.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace hokuva::detail {

double mean(const std::vector<double>& v) {
  return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  // An even count takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void standardise(std::vector<double>& v) {
  const double m = mean(v);
  double var = 0;
  for (double x : v) var += (x - m) * (x - m);
  const double sd = v.size() > 1 ? std::sqrt(var / double(v.size() - 1)) : 0;
  for (double& x : v) x = sd > 1e-12 ? (x - m) / sd : 0;
}

double df_peak(const onset_track_t& track, double t, double reach) {
  const long from = std::max(0L, long(std::floor((t - reach) / track.df_hop_seconds)));
  const long to = std::min(long(track.df.size()) - 1, long(std::ceil((t + reach) / track.df_hop_seconds)));
  double peak = 0;
  for (long k = from; k <= to; ++k) peak = std::max(peak, track.df[std::size_t(k)]);
  return peak;
}

double loudness_at(const onset_track_t& track, double t) {
  const std::size_t from = std::size_t(std::max(0.0, t - 0.01) / track.hop_seconds);
  // With a hop of 0.02 s this spans 3 + 1 = 4 hops, the first holding the moment 10 ms before t.
  const std::size_t to = std::min(track.loudness.size(), from + std::size_t(0.07 / track.hop_seconds) + 1);
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, track.loudness[i]);
  return peak;
}

double low_at(const onset_track_t& track, double t) {
  const double hop = track.frame_hop_seconds;
  const long j = long(std::lround(t / hop + 1));
  double peak = 0;
  // Starts at 2 because a rise is measured against the frame two earlier; peak starts at 0, so a
  // falling band counts as no rise.
  for (long k = std::max(2L, j - 1); k <= std::min(long(track.low.size()) - 1, j + 2); ++k)
    peak = std::max(peak, double(track.low[std::size_t(k)]) - double(track.low[std::size_t(k - 2)]));
  return peak;
}

std::array<double, 12> chroma_between(const std::vector<std::array<float, 12>>& frames, const onset_track_t& track,
                                      double from, double to) {
  std::array<double, 12> sum{};
  // Frame j's window ends (j + 1) hops in and spans four hops: its centre
  // lies (j - 1) hops in.
  const double hop = track.frame_hop_seconds;
  for (long j = std::max(0L, long(from / hop) + 1); j < long(frames.size()); ++j) {
    const double centre = double(j + 1) * hop - 2 * hop;
    if (centre < from) continue;
    // A frame centred right on `to` belongs to the next range, so ranges that meet share no frame.
    if (centre >= to) break;
    for (int k = 0; k < 12; ++k) sum[std::size_t(k)] += frames[std::size_t(j)][std::size_t(k)];
  }
  double norm = 0;
  for (double v : sum) norm += v * v;
  norm = std::sqrt(norm);
  if (norm > 0)
    for (double& v : sum) v /= norm;
  return sum;
}

}  // namespace hokuva::detail
