// The show as the viewer loads it, and the times a render needs from it:
// where its last star goes out and when each of its sounds starts.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/render/look.h"
#include "hokuva/script/open_show.h"
#include "hokuva/show/playable_show.h"
#include "libgr/types.h"

namespace hokuva_render {

// What came with a show beyond its shells: a script's music.
struct show_source_t {
  bool script = false;
  std::string music;  // resolved against the script's folder; empty for none
  double music_start = 0.0;
  // The camera the script gives, in ground coordinates.
  std::optional<libgr::position3_t> eye, target;
  // Where the script's audience watches from (its middle at eye height), in
  // ground coordinates; none without an audience or with a camera.
  std::optional<libgr::position3_t> audience_eye;
  // The script's water and wind, for the night look.
  hokuva::site_settings_t site;
  // The timecode a script's controller locks to.
  double timecode_fps = 30.0;
  double lead_in = 10.0;
  // The other files the script reads: its effect files and its .beats file.
  std::vector<std::string> read;
};

// The show as every program opens it (hokuva/script/open_show.h), held
// whole: a script's shells made at once. A script's errors have then been
// written at their places in the script, and reason is left empty.
bool load_show(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason,
               show_source_t* source = nullptr);
// What a render takes from an opened show beyond its shells.
show_source_t source_of(const hokuva::opened_show_t& show);

// The show time of the last frame with anything to see, at frames
// from + i / fps; `from` when nothing is ever visible after it.
double last_visible_time(hokuva::playable_show_t& show, double from, int fps);
double last_visible_time(const std::vector<hokuva::firework_t>& show, double from, int fps);

// The show times at which the viewer starts a sound: each shell's launch
// and its burst, in time order (launch first on a tie).
std::vector<double> sound_times(const hokuva::playable_show_t& show);
std::vector<double> sound_times(const std::vector<hokuva::firework_t>& show);

}  // namespace hokuva_render
