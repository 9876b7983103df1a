#pragma once
// A script's beat map: its music's, cached in NAME.beats beside the script
// (analysed only when the music changes), with the [music] section's tempo,
// downbeat and bar length taking over from the analysis where given.
#include <string>
#include <string_view>

#include "hokuva/music/beat_cache.h"
#include "hokuva/music/beat_map.h"
#include "hokuva/script/script.h"

namespace hokuva {

// Without music, a tempo given by hand counts bars over this long.
constexpr double unaccompanied_beat_span = 3600.0;

// The map for a script at script_path with music (resolved, may be empty)
// and its [music] settings. False with a plain message in `error`; the
// beat cache may also have written a line of its own.
bool make_script_beats(const std::string& script_path, const std::string& music,
                       const music_settings_t& settings, const analyser_fn& analyse,
                       beat_map_t& map, std::string& error);

// The beat map of a compiled script: the one its cues were timed by, or
// made now the same way. False after one line on the standard error stream.
bool script_beat_map(const compiled_script_t& script, beat_map_t& map,
                     const analyser_fn& analyse = analyse_music);

// The resolver a compile uses when none is given: bar, beat and marker
// times against the map, offset by music_start; "N/D" steps as note values.
// The map is made on first use and kept in `made` (null until then).
time_resolver_t beat_map_resolver(const std::string& script_path, const std::string& music,
                                  double music_start, const music_settings_t& settings,
                                  const analyser_fn& analyse,
                                  std::shared_ptr<const beat_map_t>& made);

// The warning for a cue timed by `expression` at music_time when the map is
// unsure there (for bars and beats, unsure of bar 1 anywhere); empty
// otherwise, and for times in seconds.
std::string unsure_warning(const beat_map_t& map, std::string_view expression, double music_time);

}  // namespace hokuva
