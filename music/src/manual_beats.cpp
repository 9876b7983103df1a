/*
 * Builds a beat grid from a stated tempo, and reworks an existing grid around tapped beats and a
 * chosen downbeat. Both public functions first gather plain beat times in ascending order, with
 * placeholder bar and beat numbers, and then let number_beats assign the numbers from the index of
 * one downbeat. The map passed in changes only at the very end, so a refused tempo or an early
 * return leaves it as it was.
 */
#include "hokuva/music/manual_beats.h"

#include <algorithm>
#include <cmath>

namespace hokuva {

bool manual_beat_map(const manual_tempo_t& tempo, double duration, beat_map_t& map, std::string& error) {
  // Written as a negated range so that a NaN tempo, which fails each comparison, is refused too.
  if (!(tempo.bpm > 0 && tempo.bpm <= 1000)) {
    error = "the tempo must be above 0 and at most 1000 beats per minute";
    return false;
  }
  if (tempo.beats_per_bar < 1 || tempo.beats_per_bar > 64) {
    error = "beats per bar must be 1 to 64";
    return false;
  }
  if (!(tempo.first_downbeat >= 0) || !(duration >= 0) || tempo.first_downbeat > duration) {
    error = "the first downbeat must lie within the music (0 to its duration)";
    return false;
  }
  const double period = 60.0 / tempo.bpm;
  // Pickup beats: those that fit between the start and the downbeat, at most a bar's worth.
  const long pickup = std::min<long>(tempo.beats_per_bar, long(std::floor(tempo.first_downbeat / period + 1e-9)));
  // Only the fields copied here survive from the old map; others not set below fall back to their
  // defaults.
  beat_map_t made;
  made.identity = map.identity;
  made.markers = map.markers;
  made.onsets = map.onsets;
  made.taps = map.taps;
  made.downbeats = map.downbeats;
  made.duration = duration;
  made.tempo = tempo.bpm;
  made.beats_per_bar = tempo.beats_per_bar;
  // At 120 bpm the period is 0.5 s; a first downbeat at 1.2 s leaves room for floor(2.4) = 2
  // pickup beats, at 0.2 and 0.7 s.
  for (long k = -pickup;; ++k) {
    // Multiplying from the downbeat, not adding period after period, keeps rounding errors from
    // piling up over a long piece.
    const double t = tempo.first_downbeat + double(k) * period;
    if (t > duration + 1e-9) break;
    made.beats.push_back({t, 0, 1});
  }
  // The pickup beats come first, so their count is also the index of the first downbeat. That beat
  // exists because the downbeat was checked against the duration, which also makes front() valid
  // below.
  number_beats(made.beats, std::size_t(pickup), tempo.beats_per_bar);
  made.tempos.push_back({made.beats.front().time, tempo.bpm});
  map = std::move(made);
  return true;
}

namespace {

constexpr double longest_tap_gap = 2.0;  // seconds between taps of one run

// On a tie the earlier beat wins; an empty list gives 0, so callers check for that first.
std::size_t nearest_index(const std::vector<beat_t>& beats, double t) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < beats.size(); ++i)
    if (std::abs(beats[i].time - t) < std::abs(beats[best].time - t)) best = i;
  return best;
}

}  // namespace

void apply_manual_beats(beat_map_t& map) {
  if (map.taps.empty() && map.downbeats.empty()) return;
  // Bar 1's time is taken before the grid changes, to anchor the numbering when no downbeat was
  // set by hand.
  const beat_t* old_one = find_beat(map, 1, 1);
  const double one = old_one ? old_one->time : (map.beats.empty() ? 0.0 : map.beats.front().time);
  std::vector<double> taps = map.taps;
  std::sort(taps.begin(), taps.end());
  std::vector<double> times;
  for (const beat_t& b : map.beats) times.push_back(b.time);
  for (std::size_t start = 0; start < taps.size();) {
    std::size_t end = start + 1;
    while (end < taps.size() && taps[end] - taps[end - 1] <= longest_tap_gap) ++end;
    // A lone tap has no interval to its neighbours, so it changes nothing.
    if (end - start >= 2) {
      const double half = 0.5 * (taps[start + 1] - taps[start]);
      // The run replaces old beats up to half a tap interval beyond each end: taps at 10.0, 10.5
      // and 11.0 clear 9.75 to 11.25.
      const double from = taps[start] - half, to = taps[end - 1] + 0.5 * (taps[end - 1] - taps[end - 2]);
      std::vector<double> kept;
      for (double t : times)
        if (t < from || t > to) kept.push_back(t);
      kept.insert(kept.end(), taps.begin() + long(start), taps.begin() + long(end));
      std::sort(kept.begin(), kept.end());
      times = std::move(kept);
    }
    start = end;
  }
  if (times.empty()) return;
  std::vector<beat_t> beats;
  for (double t : times) beats.push_back({t, 0, 1});
  const int per_bar = std::max(1, map.beats_per_bar);
  // The downbeat last in the list decides; earlier ones have no effect on the numbering.
  const double downbeat = map.downbeats.empty() ? one : map.downbeats.back();
  // The first downbeat within the first bar, so that no bar number falls below 0.
  number_beats(beats, nearest_index(beats, downbeat) % std::size_t(per_bar), per_bar);
  map.beats = std::move(beats);
}

}  // namespace hokuva
