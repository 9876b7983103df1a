// The beat map of a script's music, kept in its .beats file: analysed once,
// then read back (with the user's edits) until the music changes.
#pragma once
#include <functional>
#include <string>

#include "hokuva/music/beat_analysis.h"
#include "hokuva/music/beat_map.h"

namespace hokuva {

// What makes a beat map from music: analyse_music, or a stand-in in tests.
using analyser_fn = std::function<bool(const std::string& music_path, beat_map_t& map, const analysis_options_t& options)>;

// The map from beats_path when that file was made from this music (same size
// and hashed bytes) with the same beats per bar (or its own found metre, when
// the metre is to be found): then the file is all that is read, edits and all, with its taps and
// downbeats laid over its beats. Otherwise (no file, other music, other bars)
// the music is analysed, the markers, taps and downbeats of an older file are
// kept, and the file is written again. False after one line on the standard error stream: music that cannot
// be read, a .beats file that does not read strictly (FILE:LINE: message; it is
// never overwritten then), a failed analysis or a failed write.
bool load_or_analyse(const std::string& music_path, const std::string& beats_path, beat_map_t& map,
                     const analysis_options_t& options = {}, const analyser_fn& analyse = analyse_music);

// NAME.beats for a script NAME.toml (the script's extension replaced).
std::string beats_path_for(const std::string& script_path);

}  // namespace hokuva
