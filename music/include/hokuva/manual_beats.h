// A beat map set by hand (a script's [music] section): a steady tempo from
// a first downbeat, over the music's duration. Given, it wins over analysis.
#pragma once
#include <string>

#include "hokuva/beat_map.h"

namespace hokuva {

struct manual_tempo_t {
  double bpm = 120;
  double first_downbeat = 0;  // seconds: bar 1.1
  int beats_per_bar = 4;
};

// Beats from the music's start (a pickup before the first downbeat is bar 0)
// to its end; the identity, markers and onsets already in `map` stay. False with a plain message in `error` for a tempo that is not
// positive, a downbeat before 0 or past the end, or beats per bar outside 1..64.
bool manual_beat_map(const manual_tempo_t& tempo, double duration, beat_map_t& map, std::string& error);

}  // namespace hokuva
