// Recording cues and markers while a show script plays: what is chosen for
// the next cue, the script's beat map for snapping, and the edits to undo.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hokuva/music/beat_map.h"

namespace hokuva {

// The beat nearest to music time t, or null when the map has no beats.
const beat_t* nearest_beat(const beat_map_t& map, double t);
// The last beat at or before music time t, or null.
const beat_t* beat_at_or_before(const beat_map_t& map, double t);
// "bar 9.2": the beat as a script writes it.
std::string bar_beat_text(const beat_t& beat);
// "marker NAME SECONDS", a .beats file line with its newline.
std::string marker_line(const std::string& name, double seconds);
// "tap SECONDS" or "downbeat SECONDS", a .beats file line with its newline.
std::string by_hand_line(const std::string& what, double seconds);
// "m1", "m2", ...: the first such name the map has no marker of.
std::string new_marker_name(const beat_map_t& map);

// What the cue key puts into the script: the effect, calibre and position
// chosen with the keys shown in the overlay.
struct recording_t {
  bool snap = false;  // cues and markers on the nearest beat
  std::vector<std::string> effects;
  std::vector<std::string> positions;
  std::vector<float> calibres;  // 0: the effect's own
  std::size_t effect = 0, position = 0, calibre = 0;

  // The script and music the viewer plays, as last compiled.
  std::string script;
  std::string music;
  double music_start = 0.0;
  // Show time of the script's time 0: a recorded cue's time is written less it.
  double preroll = 0.0;
  std::shared_ptr<const beat_map_t> beats;

  // An edit the undo key takes out again: text appended to a file.
  struct edit_t {
    std::string file;
    std::string text;
    std::string what;  // "cue at bar 9.1"
  };
  std::vector<edit_t> edits;
  std::string told;  // what the last key did, for the overlay

  // "record peony 100 mm at B1, snap on"; empty without a script.
  std::string summary() const;
  // Calibre k lies in the chosen effect's range (0, its own, always does).
  bool calibre_fits(std::size_t k) const;
};

}  // namespace hokuva
