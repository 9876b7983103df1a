#include "beat_confidence.h"

#include <algorithm>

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
  for (std::size_t i = 1; i < map.tempos.size(); ++i) {
    const double t = map.tempos[i].time;
    const double period = 60.0 / map.tempos[i].bpm;
    found.push_back({std::max(0.0, t - 2 * period), t + 2 * period, "tempo"});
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
