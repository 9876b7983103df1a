/*
 * Reuses the beats file while its music and bar setting still match, and otherwise analyses again
 * and rewrites it. The caller's map is set only on success.
 */
#include "hokuva/music/beat_cache.h"

#include <filesystem>
#include <system_error>

#include "hokuva/music/beats_file.h"
#include "hokuva/music/manual_beats.h"
#include "hokuva/music/music_identity.h"
#include "libutils/error.h"

namespace hokuva {

bool load_or_analyse(const std::string& music_path, const std::string& beats_path, beat_map_t& map,
                     const analysis_options_t& options, const analyser_fn& analyse) {
  music_identity_t identity;
  if (!identify_music(music_path, identity)) return false;
  beat_map_t cached;
  std::error_code error;
  const bool have_file = std::filesystem::exists(beats_path, error);
  if (have_file) {
    // An existing file that does not parse ends the call, so hand edits in it are not overwritten.
    if (!read_beats_file(beats_path, cached)) return false;
    // When the metre is to be found, any bar length found earlier will do.
    const bool same_bars = options.find_metre ? cached.metre_found : cached.beats_per_bar == options.beats_per_bar;
    if (same_music(cached.identity, identity) && same_bars) {
      apply_manual_beats(cached);
      map = std::move(cached);
      return true;
    }
  }
  beat_map_t made;
  if (!analyse(music_path, made, options)) return false;
  made.identity = identity;
  made.metre_found = options.find_metre;
  // Markers, taps and downbeats carry over even when the music changed; without a file they are
  // empty.
  made.markers = std::move(cached.markers);
  // What was set by hand outlives the analysis it corrected.
  made.taps = std::move(cached.taps);
  made.downbeats = std::move(cached.downbeats);
  apply_manual_beats(made);
  if (!write_beats_file(beats_path, made)) return false;
  map = std::move(made);
  return true;
}

// Only the last extension is replaced: "x.show.toml" gives "x.show.beats".
std::string beats_path_for(const std::string& script_path) {
  return std::filesystem::path(script_path).replace_extension(".beats").string();
}

}  // namespace hokuva
