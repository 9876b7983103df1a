// The viewer's command line: hokuva [options] [SHOWFILE].
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "hokuva/render/shared_options.h"

namespace hokuva {

// The look, camera, music and sound model as hokuva-render takes them too.
struct viewer_options_t : shared_options_t {
  // None: the default built-in show. A file, or a built-in show's name.
  std::optional<std::string> showfile;
  float start = 0.0f;  // show time to start at, seconds
  float speed = 1.0f;  // playback speed, 1/8 to 4
  bool fullscreen = true;
  bool mute = false;
  // Arguments after the show file: ignored, with one warning.
  std::vector<std::string> ignored;
};

enum class options_outcome_t { run, help, version, bad_usage };

// Reads argv into options: the first argument that is no option is the show
// file, those after it go to `ignored`. bad_usage sets error to one line
// saying what is wrong; help and version leave the options as they are.
options_outcome_t parse_options(int argc, char** argv, viewer_options_t& options, std::string& error);

// The text of --help and the line of --version.
std::string usage_text();
std::string version_text();
// The one line that tells which arguments were ignored; empty when none were.
std::string ignored_warning(const viewer_options_t& options);

// Playback speeds: [ and ] halve and double within these.
inline constexpr float slowest_speed = 0.125f;
inline constexpr float fastest_speed = 4.0f;

}  // namespace hokuva
