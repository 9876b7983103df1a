// A beat map set by hand (a script's [music] section): a steady tempo from
// a first downbeat, over the music's duration. Given, it wins over analysis.
// And the beats and downbeats tapped in the viewer, laid over an analysed map.
#pragma once
#include <string>

#include "hokuva/music/beat_map.h"

namespace hokuva {

struct manual_tempo_t {
  double bpm = 120;
  double first_downbeat = 0;  // seconds: bar 1.1
  int beats_per_bar = 4;
};

// Beats from the music's start (a pickup before the first downbeat is bar 0)
// to its end; the identity, markers, onsets, taps and downbeats already in
// `map` stay (not yet laid over it). False with a plain message in `error` for a tempo that is not
// positive, a downbeat before 0 or past the end, or beats per bar outside 1..64.
bool manual_beat_map(const manual_tempo_t& tempo, double duration, beat_map_t& map, std::string& error);

// The map's taps and downbeats laid over its beats. A run of taps (two or
// more, each at most two seconds after the one before) replaces the beats
// from half a beat before its first tap to half a beat after its last. Then
// the beat nearest the last hand-set downbeat is a beat 1, or else the beat
// nearest the old bar 1.1 stays it; bars are numbered again from there.
void apply_manual_beats(beat_map_t& map);

}  // namespace hokuva
