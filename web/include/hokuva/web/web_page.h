#pragma once
// A show as one web page: a self-contained HTML file that plays the show
// in a browser from any seat with its music, through the show's own
// evaluation compiled to WebAssembly and drawn with WebGL2 in the night look.
#include <optional>
#include <string>
#include <vector>

#include "hokuva/script/script.h"
#include "libgr/types.h"

namespace hokuva {

// A file the page's module reads, at its path in the page.
struct web_file_t {
  std::string path;
  std::string bytes;
};

// A camera as the desktop frames it for a picture of this aspect (width
// over height): eye, target (raised, as drawn) and diagonal field of view.
struct web_view_t {
  double aspect = 1.0;
  libgr::position3_t eye{}, target{};
  float fov = 45.0f;
};

// The aspects a page frames its pictures in: the one nearest its window's,
// the picture letterboxed to it, so that every view is the desktop's own.
inline const std::vector<double> web_page_aspects{16.0 / 9.0, 4.0 / 3.0, 1.0, 3.0 / 4.0, 9.0 / 16.0, 21.0 / 9.0};

// A place to watch from: an eye in ground coordinates (z its height), or
// none for the audience's framing from in front of the show; its views.
struct web_seat_t {
  std::string name;
  std::optional<libgr::position3_t> eye;
  std::vector<web_view_t> views;
};

struct web_show_t {
  std::string title, note;
  // A script compiled in the page from its files, or a show file read there.
  bool script = false;
  std::string path;  // the script's or the show file's, one of `files`
  std::string built_in;  // or the name of a built-in show the page builds
  std::vector<web_file_t> files;
  // The environment the page's compile reads (where the user's product list is).
  std::vector<std::pair<std::string, std::string>> environment;
  // Every bar, beat and note value the desktop's compile resolved.
  std::vector<resolved_time_t> times;
  double duration = 0.0;
  // The audience's framing (first, from its middle or in front of the
  // show), then seats along the audience line.
  std::vector<web_seat_t> seats;
  // The script's own camera (raised, as drawn) with its lens, if it gives one.
  std::optional<libgr::position3_t> camera_eye, camera_target;
  float camera_fov = 45.0f;
  // Whether the page opens on the audience's framing (else the script's
  // camera, or the fixed one).
  bool start_audience = false;
  // Show times of the music's bars and of the cues, for the timeline.
  std::vector<double> bars, cues;
  std::string music;  // the soundtrack as Ogg Opus; empty for none
  double music_start = 0.0;
  std::string sound;  // the sound of a launch or a burst as a WAVE file; empty for none
  bool spatial_sound = false;
  // The wind that drifts the smoke, metres per second east and north.
  float wind_x = 0.0f, wind_y = 0.0f;
};

// Whether this program was built with the page's WebAssembly (emscripten
// was installed at build time).
bool web_page_available();

// The show a name means, as the desktop loads it: a show script (*.toml)
// compiled with its effect files and product lists, a show file, or a
// built-in show. False with a reason (a script's errors were written at
// their places, the reason then empty).
bool read_web_show(const std::string& name, web_show_t& out, std::string& reason);

// The page's HTML.
std::string web_page_html(const web_show_t& show);

}  // namespace hokuva
