/*
 * Lays out an even beat grid from a given tempo and first downbeat instead of from analysis,
 * keeping the identity, markers and onsets the map already had.
 */
#include "hokuva/manual_beats.h"

#include <cmath>

namespace hokuva {

bool manual_beat_map(const manual_tempo_t& tempo, double duration, beat_map_t& map, std::string& error) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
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
  beat_map_t made;
  made.identity = map.identity;
  made.markers = map.markers;
  made.onsets = map.onsets;
  made.duration = duration;
  made.tempo = tempo.bpm;
  made.beats_per_bar = tempo.beats_per_bar;
  // k = 0 is the first downbeat. At 120 beats per minute with the downbeat at 1.2 s, floor(2.4)
  // gives two pickups, at 0.2 and 0.7 s.
  for (long k = -pickup;; ++k) {
    const double t = tempo.first_downbeat + double(k) * period;
    if (t > duration + 1e-9) break;
    made.beats.push_back({t, 0, 1});
  }
  number_beats(made.beats, std::size_t(pickup), tempo.beats_per_bar);
  // front exists because the downbeat lies within the duration.
  made.tempos.push_back({made.beats.front().time, tempo.bpm});
  map = std::move(made);
  return true;
}

}  // namespace hokuva
