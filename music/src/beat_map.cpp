/*
 * Looks up beats, bar lengths and unsure stretches in a beat map, and numbers a list of beats into
 * bars. The lookups leave the map as it is; a returned pointer points into the map's own vector
 * and lasts until that vector changes. number_beats goes by position in the list and ignores the
 * times.
 */
#include "hokuva/music/beat_map.h"

#include <algorithm>

namespace hokuva {

int last_bar(const beat_map_t& map) { return map.beats.empty() ? 0 : map.beats.back().bar; }

const beat_t* find_beat(const beat_map_t& map, int bar, int beat) {
  for (const beat_t& b : map.beats)
    if (b.bar == bar && b.beat == beat) return &b;
  return nullptr;
}

int beats_in_bar(const beat_map_t& map, int bar) {
  int n = 0;
  for (const beat_t& b : map.beats) n += b.bar == bar;
  return n;
}

double beat_period_at(const beat_map_t& map, double time) {
  const auto& beats = map.beats;
  if (beats.size() < 2) return map.tempo > 0 ? 60.0 / map.tempo : 0.0;
  // The search needs the beats in time order; a time outside them takes the nearest interval.
  const auto after = std::upper_bound(beats.begin(), beats.end(), time,
                                      [](double t, const beat_t& b) { return t < b.time; });
  std::size_t i = std::size_t(after - beats.begin());
  // i is the first beat after time: the interval is (i-1, i), kept inside the map.
  i = std::clamp<std::size_t>(i, 1, beats.size() - 1);
  return beats[i].time - beats[i - 1].time;
}

const unsure_t* unsure_at(const beat_map_t& map, double time, double slack) {
  for (const unsure_t& u : map.unsure)
    if (time >= u.from - slack && time <= u.to + slack) return &u;
  return nullptr;
}

void number_beats(std::vector<beat_t>& beats, std::size_t first_downbeat, int beats_per_bar) {
  const long per_bar = std::max(1, beats_per_bar);
  for (std::size_t i = 0; i < beats.size(); ++i) {
    // With first_downbeat 2 and four beats a bar, index 0 has offset -2, which gives bar 0, beat
    // 3; index 2 is 1.1.
    const long offset = long(i) - long(first_downbeat);
    // Floor division, so the pickup beats land in bar 0 (and below).
    const long bar = offset >= 0 ? offset / per_bar : -((-offset + per_bar - 1) / per_bar);
    beats[i].bar = int(bar + 1);
    beats[i].beat = int(offset - bar * per_bar + 1);
  }
}

}  // namespace hokuva
