#include "beat_level.h"

#include <cmath>

#include "bar_finder.h"
#include "beat_signal.h"

namespace hokuva::detail {

namespace {

// An attack this close before the first beat still counts as music.
constexpr double snap_distance = 0.03;

// Strength of the music on and between the beats, each above the floor
// the detection function keeps where nothing strikes (a quarter of the way
// from one beat to the next, where neither duple nor triple notes fall).
struct level_evidence_t {
  double bpm = 0;
  double alternation = 0;  // how much every other beat is the stronger one
  double between = 0;      // half way between beats, against on them
  double thirds = 0;       // a third and two thirds of the way, against on them
  int strong_phase = 0;
};

level_evidence_t level_evidence(const onset_track_t& track, const std::vector<double>& beats) {
  level_evidence_t e;
  if (beats.size() < 8) return e;
  std::vector<double> ibi;
  for (std::size_t i = 1; i < beats.size(); ++i) ibi.push_back(beats[i] - beats[i - 1]);
  e.bpm = 60.0 / median(ibi);
  std::vector<double> even, odd, on, mid, third, floor;
  for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
    const double t = beats[i], p = beats[i + 1] - beats[i];
    const double s = df_peak(track, t);
    (i % 2 ? odd : even).push_back(s);
    on.push_back(s);
    mid.push_back(df_peak(track, t + p / 2));
    third.push_back(0.5 * (df_peak(track, t + p / 3) + df_peak(track, t + 2 * p / 3)));
    floor.push_back(0.5 * (df_peak(track, t + p / 4, 0.01) + df_peak(track, t + 3 * p / 4, 0.01)));
  }
  const double base = median(floor);
  const double all = mean(on) - base;
  if (all <= 0) return e;
  // Alternation against the whole strength: a floor that every beat shares
  // still tells strong from weak.
  e.alternation = std::abs(mean(even) - mean(odd)) / mean(on);
  e.strong_phase = mean(odd) > mean(even);
  e.between = std::max(0.0, mean(mid) - base) / all;
  e.thirds = std::max(0.0, mean(third) - base) / all;
  return e;
}

// Every other beat, starting at `phase`.
std::vector<double> every_other(const std::vector<double>& beats, int phase) {
  std::vector<double> out;
  for (std::size_t i = std::size_t(phase); i < beats.size(); i += 2) out.push_back(beats[i]);
  return out;
}

// Beats with one more half way between each two.
std::vector<double> doubled(const std::vector<double>& beats) {
  std::vector<double> out;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    out.push_back(beats[i]);
    if (i + 1 < beats.size()) out.push_back(0.5 * (beats[i] + beats[i + 1]));
  }
  return out;
}

// Compound time heard as three beats a bar of two eighths each: the beats
// are the downbeat and the eighth half way between the bar's other two.
std::vector<double> compound(const std::vector<double>& beats, int phase) {
  std::vector<double> out;
  const long n = long(beats.size());
  for (long j = phase - 3; j < n; j += 3) {
    if (j >= 0) out.push_back(beats[std::size_t(j)]);
    if (j + 1 >= 0 && j + 2 < n) out.push_back(0.5 * (beats[std::size_t(j + 1)] + beats[std::size_t(j + 2)]));
  }
  return out;
}

}  // namespace

std::vector<double> tapped_level(const onset_track_t& track, const std::vector<double>& beats) {
  // Hi-hats between the kicks can draw the tracker onto the off-beats: the
  // beat is where the low band and the loudness rise, so when they rise many
  // times more half way between, the halves are the beats.
  double on = 0, off = 0;
  for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
    const double mid = 0.5 * (beats[i] + beats[i + 1]);
    on += low_at(track, beats[i]) + 1e-3 * loudness_at(track, beats[i]);
    off += low_at(track, mid) + 1e-3 * loudness_at(track, mid);
  }
  if (off > 20 * on) {
    std::vector<double> halves;
    const double before = beats[0] - 0.5 * (beats[1] - beats[0]);
    if (!track.onsets.empty() && before >= track.onsets.front() - snap_distance) halves.push_back(before);
    for (std::size_t i = 0; i + 1 < beats.size(); ++i) halves.push_back(0.5 * (beats[i] + beats[i + 1]));
    return tapped_level(track, halves);
  }
  const level_evidence_t e = level_evidence(track, beats);
  const bars_t bars = find_bars(beat_sounds(track, beats), 0);
  // Every other beat far stronger: the tracker counts eighths of a slow beat.
  if (e.alternation > 0.4 && e.bpm > 120) return tapped_level(track, every_other(beats, e.strong_phase));
  if (bars.per_bar == 2 && e.between > 0.15 && e.between > e.thirds && 2 * e.bpm <= 190) return doubled(beats);
  if (bars.per_bar == 3 && e.between > 0.5 && e.between > e.thirds) return compound(beats, bars.phase);
  return beats;
}

bool compound_beats(const onset_track_t& track, const std::vector<double>& beats) {
  const level_evidence_t e = level_evidence(track, beats);
  return e.thirds > 0.12 && e.thirds > 2 * e.between;
}

}  // namespace hokuva::detail
