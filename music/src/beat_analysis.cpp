/*
 * Identifies the music, detects its onsets and has the beats tracked from them. The map is built
 * aside, so a failure leaves the caller's map as it was.
 */
#include "hokuva/music/beat_analysis.h"

#include "beat_tracker.h"
#include "hokuva/music/music_identity.h"
#include "onset_track.h"

namespace hokuva {

bool analyse_music(const std::string& music_path, beat_map_t& map, const analysis_options_t& options) {
  beat_map_t made;
  if (!identify_music(music_path, made.identity)) return false;
  detail::onset_track_t track;
  if (!detail::detect_onsets(music_path, track)) return false;
  made.duration = track.duration;
  made.onsets = track.onsets;
  made.metre_found = options.find_metre;
  // A count of 0 leaves the metre open.
  detail::track_beats(track, options.find_metre ? 0 : options.beats_per_bar, made);
  map = std::move(made);
  return true;
}

}  // namespace hokuva
