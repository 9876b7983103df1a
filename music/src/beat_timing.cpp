/*
 * Corrects a list of beat times against the onset track and finds the stretches of steady tempo in
 * it. The beat times must be in ascending order, and the functions that correct them replace the
 * caller's list. mend_tempo_changes finds its changes through stretch_starts, which runs
 * steady_stretches on a throwaway map, so altering the rule for a new stretch also alters which
 * changes get mended.
 */
#include "beat_timing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "beat_signal.h"

namespace hokuva::detail {

namespace {

// Sound starting this little before a beat still counts as music.
constexpr double snap_distance = 0.03;
// Tempos closer than this (relative) are one steady tempo.
constexpr double same_tempo = 0.04;

}  // namespace

void align_to_attacks(const onset_track_t& track, std::vector<double>& beats) {
  const std::size_t n = beats.size();
  if (n < 2) return;
  std::vector<double> offset(n, 0.0);
  std::vector<bool> has(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const double period = i + 1 < n ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
    // Beats 0.5 s apart look for an attack less than 0.1 s to either side; the last beat borrows
    // the interval before it.
    const double reach = 0.2 * period;
    const auto near = std::lower_bound(track.onsets.begin(), track.onsets.end(), beats[i] - reach);
    double best = reach;
    for (auto it = near; it != track.onsets.end() && *it <= beats[i] + reach; ++it)
      if (std::abs(*it - beats[i]) < best) best = std::abs(*it - beats[i]), offset[i] = *it - beats[i], has[i] = true;
  }
  constexpr std::size_t neighbours = 8;
  std::vector<double> moved(beats);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> near;
    for (std::size_t k = i >= neighbours ? i - neighbours : 0; k < std::min(n, i + neighbours + 1); ++k)
      if (has[k]) near.push_back(offset[k]);
    // The window holds up to 17 beats, this one included. With fewer than four attacks among them
    // the median says too little, and the beat stays put.
    if (near.size() >= 4) moved[i] = beats[i] + median(near);
  }
  beats = std::move(moved);
}

void trim_to_music(const onset_track_t& track, std::vector<double>& beats) {
  constexpr float silence = 1e-3f;
  const auto& l = track.loudness;
  const auto first = std::find_if(l.begin(), l.end(), [&](float v) { return v > silence; });
  if (first == l.end()) return beats.clear();
  const auto last = std::find_if(l.rbegin(), l.rend(), [&](float v) { return v > silence; });
  const double from = double(first - l.begin()) * track.hop_seconds - snap_distance;
  // Counted from the back, the distance is one past the last loud hop, so it marks that hop's end:
  // last loud index 99 at 0.01 s a hop gives 1.00 s, plus the snap distance.
  const double to = double(l.rend() - last) * track.hop_seconds + snap_distance;
  std::vector<double> kept;
  for (double t : beats)
    if (t >= from && t <= to) kept.push_back(t);
  beats = std::move(kept);
}

void steady_stretches(const std::vector<beat_t>& beats, beat_map_t& map) {
  map.tempos.clear();
  map.tempo = 0;
  if (beats.size() < 2) return;
  std::vector<double> ibi;
  for (std::size_t i = 1; i < beats.size(); ++i) ibi.push_back(beats[i].time - beats[i - 1].time);
  constexpr std::size_t span = 4;
  // Looks ahead from interval i, over four intervals or what is left of them.
  auto local = [&](std::size_t i) {
    std::vector<double> w(ibi.begin() + long(i), ibi.begin() + long(std::min(ibi.size(), i + span)));
    return median(w);
  };
  std::size_t start = 0;
  std::vector<double> current;
  double longest = 0;
  auto close = [&](std::size_t end) {
    // The last stretch may be too short to spare its first two intervals; then they count too.
    const double bpm = 60.0 / median(current.size() >= span + 2 ? std::vector<double>(current.begin() + 2, current.end()) : current);
    map.tempos.push_back({beats[start].time, bpm});
    const double length = beats[end].time - beats[start].time;
    // Of stretches equally long, the later one gives the map its tempo.
    if (length >= longest) longest = length, map.tempo = bpm;
  };
  for (std::size_t i = 0; i < ibi.size(); ++i) {
    // The tracker eases from one tempo into the next over a few beats: the
    // first two intervals of a stretch do not set its tempo.
    if (current.size() >= span + 2) {
      const double m = median(std::vector<double>(current.begin() + 2, current.end()));
      // The median ahead ignores a single odd interval, and the test on interval i itself keeps
      // the new stretch from starting early, while i is still in the old tempo. At a median of 0.5
      // s the tolerance is 0.02 s, so a run of 0.46 s starts a new stretch. Fewer than four
      // intervals at the end cannot start one.
      if (std::abs(local(i) - m) > same_tempo * m && std::abs(ibi[i] - m) > same_tempo * m && i + span <= ibi.size()) {
        close(i);
        start = i;
        current.clear();
      }
    }
    current.push_back(ibi[i]);
  }
  close(beats.size() - 1);
}

namespace {

// Where the beats' tempo settles into a new one: each stretch's first beat
// index and its period, by the same rule as steady_stretches.
std::vector<std::pair<std::size_t, double>> stretch_starts(const std::vector<double>& times) {
  std::vector<beat_t> beats;
  for (double t : times) beats.push_back({t, 0, 1});
  beat_map_t map;
  steady_stretches(beats, map);
  std::vector<std::pair<std::size_t, double>> starts;
  for (const tempo_change_t& c : map.tempos) {
    // The stretch times are copies of entries in times, so this finds the index again; the tiny
    // slack guards the comparison.
    const auto at = std::lower_bound(times.begin(), times.end(), c.time - 1e-9);
    starts.push_back({std::size_t(at - times.begin()), 60.0 / c.bpm});
  }
  return starts;
}

}  // namespace

void mend_tempo_changes(const onset_track_t& track, std::vector<double>& times) {
  // Changes up to this time are dealt with. It moves later with each mend, and that is what ends
  // the loop, since mending can shift where stretches start.
  double done = -1;
  for (;;) {
    const auto starts = stretch_starts(times);
    std::size_t s = 1;
    // Only a sudden change between two long stretches; a ramp is left as tracked.
    auto sudden = [&](std::size_t k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1].first : times.size();
      return std::abs(starts[k].second / starts[k - 1].second - 1) > 0.1 && starts[k].first - starts[k - 1].first >= 8 &&
             end - starts[k].first >= 8;
    };
    while (s < starts.size() && (times[starts[s].first] <= done || !sudden(s))) ++s;
    if (s >= starts.size()) return;
    const std::size_t cut = starts[s].first;
    const std::size_t a = cut - 2;
    const std::size_t b = cut + 8;
    const double pa = starts[s - 1].second, pb = starts[s].second;
    const double ta = times[a], tb = times[b];
    std::vector<double> old_grid, new_grid;
    // The old grid runs forward from beat a and the new one backward from beat b, so both cover
    // the same gap and can be compared at each possible change.
    for (double t = ta + pa; t < tb - 0.5 * pb; t += pa) old_grid.push_back(t);
    for (double t = tb - pb; t > ta + 0.5 * pa; t -= pb) new_grid.insert(new_grid.begin(), t);
    double best_score = -1, best_change = tb;
    for (double change : new_grid) {
      double score = 0;
      // An old beat must lie more than half an old period before the change, or it would crowd the
      // first new beat. The same test picks the beats below.
      for (double t : old_grid)
        if (t < change - 0.5 * pa) score += df_peak(track, t);
      for (double t : new_grid)
        if (t >= change) score += df_peak(track, t);
      // On equal scores the earliest change stays.
      if (score > best_score) best_score = score, best_change = change;
    }
    std::vector<double> mended(times.begin(), times.begin() + long(a) + 1);
    for (double t : old_grid)
      if (t < best_change - 0.5 * pa) mended.push_back(t);
    for (double t : new_grid)
      if (t >= best_change) mended.push_back(t);
    mended.insert(mended.end(), times.begin() + long(b), times.end());
    times = std::move(mended);
    done = tb;
  }
}

}  // namespace hokuva::detail
