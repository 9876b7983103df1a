// The page never analyses music: the desktop resolved every bar and beat of
// the script and the page compiles it with those times (web_api.cpp).
#include "hokuva/music/beat_analysis.h"
#include "libutils/error.h"

namespace hokuva {

bool analyse_music(const std::string& music_path, beat_map_t&, const analysis_options_t&) {
  libutils::report_line(music_path + ": no music analysis in the web page");
  return false;
}

}  // namespace hokuva
