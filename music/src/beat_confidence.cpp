#include "beat_confidence.h"

#include <algorithm>
#include <cmath>

#include "beat_signal.h"

namespace hokuva::detail {

void find_unsure(const onset_track_t& track, const bars_t& bars, beat_map_t& map) {
  const auto& beats = map.beats;
  map.unsure.clear();
  if (beats.empty()) return;
  std::vector<unsure_t> found;
  if (bars.margin < 0.35) {
    const double from = beats.front().time;
    const std::size_t bar2 = std::min(beats.size() - 1, std::size_t(bars.phase + 2 * bars.per_bar));
    found.push_back({from, beats[bar2].time, "bar-1"});
  }
  // A beat interval far from the mean of its neighbours: a sudden change of
  // tempo, or a beat the tracker placed wrong. A ramp or a ritardando it
  // follows changes every interval a little and is not flagged.
  constexpr double irregular = 0.08;
  for (std::size_t i = 2; i + 2 < beats.size(); ++i) {
    const double before = beats[i - 1].time - beats[i - 2].time, now = beats[i].time - beats[i - 1].time;
    const double after = beats[i + 1].time - beats[i].time;
    const double expected = 0.5 * (before + after);
    if (std::abs(now - expected) <= irregular * expected) continue;
    const unsure_t u{beats[i - 2].time, beats[i + 2].time, "tempo"};
    if (!found.empty() && found.back().reason == "tempo" && found.back().to >= u.from)
      found.back().to = u.to;
    else
      found.push_back(u);
  }
  // Beats whose attack is far below the music's usual one.
  std::vector<double> strength;
  for (const beat_t& b : beats) strength.push_back(df_peak(track, b.time));
  const double usual = median(strength);
  std::size_t run = 0;
  for (std::size_t i = 0; i <= beats.size(); ++i) {
    const bool weak = i < beats.size() && strength[i] < 0.15 * usual;
    if (weak) {
      ++run;
      continue;
    }
    if (run >= 4) found.push_back({beats[i - run].time, beats[i - 1].time, "quiet"});
    run = 0;
  }
  std::sort(found.begin(), found.end(), [](const unsure_t& a, const unsure_t& b) { return a.from < b.from; });
  map.unsure = std::move(found);
}

}  // namespace hokuva::detail
