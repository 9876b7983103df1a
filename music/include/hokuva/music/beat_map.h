// A beat map: where the beats, bars, onsets and named markers of one piece
// of music fall, in seconds from its start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hokuva {

// One beat: bar 1 starts at the first downbeat; beats before it (a pickup)
// are in bar 0. `beat` counts from 1 within its bar.
struct beat_t {
  double time = 0;
  int bar = 0;
  int beat = 1;
};

struct marker_t {
  std::string name;
  double time = 0;
};

// Where a stretch of steady tempo begins.
struct tempo_change_t {
  double time = 0;
  double bpm = 0;
};

// A stretch of the map the analysis is unsure of: where bar 1 falls, a
// tempo change it may have followed wrongly, or music too quiet to hear a
// beat in. `reason` is one of "bar-1", "tempo" and "quiet".
struct unsure_t {
  double from = 0, to = 0;  // seconds
  std::string reason;
};

// What tells one music file from another without decoding it: its size, its
// modification time and a hash of a few blocks of its bytes.
struct music_identity_t {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t hash = 0;
};

struct beat_map_t {
  music_identity_t identity;
  double duration = 0;   // seconds of music
  double tempo = 0;      // beats per minute of the longest steady stretch
  int beats_per_bar = 4;
  bool metre_found = false;  // beats_per_bar is the music's own metre, not one asked for
  // The note value of one beat: a quarter (3/4, 4/4), a dotted quarter in
  // compound time (6/8 is two beats of 3/8 each).
  int beat_eighths = 2;
  std::vector<tempo_change_t> tempos;  // in time order, the first at the first beat
  std::vector<beat_t> beats;           // in time order
  std::vector<double> onsets;          // in time order
  std::vector<marker_t> markers;       // in file order
  std::vector<unsure_t> unsure;        // in time order
  // Set by hand in the viewer, kept when the music is analysed again.
  std::vector<double> taps;            // beats tapped along, in time order
  std::vector<double> downbeats;       // "a bar starts here", in file order (the last counts)
};

// The first unsure stretch that holds `time` (within `slack` seconds), or null.
const unsure_t* unsure_at(const beat_map_t& map, double time, double slack = 0);

// The highest bar number of the map, 0 when it has no beats.
int last_bar(const beat_map_t& map);
// The beat numbered bar.beat, or null.
const beat_t* find_beat(const beat_map_t& map, int bar, int beat);
// The number of beats bar `bar` has in the map (0 when it is absent).
int beats_in_bar(const beat_map_t& map, int bar);
// Seconds from the beat at or before `time` to the next one; at either end
// the nearest interval; 60/tempo when the map has fewer than two beats
// (0 when it has no tempo either).
double beat_period_at(const beat_map_t& map, double time);
// Numbers beats in place: the beat at index `first_downbeat` is 1.1, the
// ones before it count back into bar 0 (its last beats), every bar has
// beats_per_bar beats.
void number_beats(std::vector<beat_t>& beats, std::size_t first_downbeat, int beats_per_bar);

}  // namespace hokuva
