// The .beats file: a beat map as editable text, cached beside a script.
//
//   hokuva-beats 1 size 1234567 mtime 1700000000123456789 hash 0123456789abcdef duration 180.000 tempo 120.000 bar 4
//   # comments and blank lines anywhere
//   metre found                the bar length is the music's own (found, not asked for)
//   beat-value 3/8             a beat is a dotted quarter (compound time); 1/4 when absent
//   tempo 0.480 120.000        a steady stretch starts at 0.480 s at 120 per minute
//   0.480 beat 1.1             a beat: time in seconds, bar.beat
//   marker drop 32.480         a named time
//   unsure 0.480 8.480 bar-1   a stretch the analysis is unsure of (bar-1, tempo or quiet)
//   0.480 onset                an onset the analysis heard
//   tap 12.480                 a beat tapped along in the viewer
//   downbeat 12.480            a bar starts at the beat nearest this time (set in the viewer)
//
// Beats run in time order, each numbered one past the one before it
// (BAR.BEAT+1) or starting the next bar (BAR+1.1); onsets run in time order;
// marker names are letters, digits, '_', '-' and '.', each used once.
#pragma once
#include <string>
#include <string_view>

#include "hokuva/music/beat_map.h"

namespace hokuva {

std::string format_beats(const beat_map_t& map);
// Reads text strictly: false at the first fault, after one line on the
// standard error stream, "NAME:LINE: message".
bool parse_beats(std::string_view text, const std::string& name, beat_map_t& map);
bool read_beats_file(const std::string& path, beat_map_t& map);
// Writes through a file beside it that is renamed over it, so a failed write
// leaves the old file whole.
bool write_beats_file(const std::string& path, const beat_map_t& map);

}  // namespace hokuva
