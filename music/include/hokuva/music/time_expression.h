// Times a script writes against its music's beat map.
#pragma once
#include <string>
#include <string_view>

#include "hokuva/music/beat_map.h"

namespace hokuva {

// One of
//   SECONDS          12.5
//   bar N.B          bar 17.1: bar 17, beat 1 (bar 0 holds a pickup)
//   bar N            bar 17.1
//   beat N           the Nth beat counting bar 1.1 as beat 1
//   marker:NAME      a marker of the map
// each followed by an optional offset in seconds: "bar 17.1 +0.25",
// "marker:drop -0.5" (a trailing 's' is allowed: "+0.25s").
// False with a plain message in `error` (no file or line: the caller knows
// where the expression came from), such as
//   bar 99 is past the music's last bar (64)
//   no marker 'drop'; markers: intro, chorus
bool resolve_time(std::string_view expression, const beat_map_t& map, double& seconds, std::string& error);

// A note value "N/D", a fraction of a whole note (four beats: in 4/4 "1/4"
// is one beat; in 6/8 "3/8" is), in seconds at the tempo around time `at`.
bool note_value_seconds(std::string_view value, const beat_map_t& map, double at, double& seconds,
                        std::string& error);

}  // namespace hokuva
