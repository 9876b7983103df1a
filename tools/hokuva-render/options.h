// The command line of hokuva-render.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "hokuva/render/camera.h"
#include "hokuva/render/look.h"
#include "hokuva/render/shared_options.h"
#include "sound_model.h"

namespace hokuva_render {

// `discard` draws and reads back every frame and keeps none: the benchmark's
// measure of drawing alone. No command line chooses it.
// `timecode` is a WAV soundtrack: the music and linear timecode. `web_page`
// is the show as one HTML page.
enum class output_kind_t { still, sequence, video, timecode, discard, web_page };

// The size of each picture of the catalogue unless --size gives it.
constexpr int s_catalogue_width = 320;
constexpr int s_catalogue_height = 240;

// The look, camera preset, music and sound model as the viewer takes them too.
struct options_t : hokuva::shared_options_t {
  std::string show;
  std::string out;
  // --catalogue OUT.png: the effect library on a contact sheet instead of a show.
  std::string catalogue;
  std::optional<double> at;
  std::optional<double> from;
  std::optional<double> to;
  int fps = 30;
  int width = 1280;
  int height = 720;
  bool size_given = false;
  int crf = -1;
  int jobs = 0;  // processes drawing side by side; 0 chooses
  // camera_given is also set by --target.
  bool trails = false;
  // The viewpoint: the preset `camera`, or an eye position when `eye` is set.
  std::optional<libgr::position3_t> eye;
  std::optional<libgr::position3_t> target;
  std::optional<float> fov;
  // Where a script's audience watches the audience camera from (ground
  // coordinates); no command line sets it.
  std::optional<libgr::position3_t> audience_eye;
  // A script's water and wind; no command line sets them.
  hokuva::site_settings_t site;
  std::string sound;
  // SMPTE timecode frames per second (24, 25, 29.97 or 30): on the right
  // channel of a video's sound, or the rate of a .wav soundtrack.
  std::optional<double> timecode;
  // The designer's note on a web page, and the bit rate of its music (kbit/s).
  std::string note;
  int opus_rate = 96;
  bool quiet = false;
  bool help = false;
  bool version = false;
  bool discard = false;  // set by the benchmark only
};

enum class parse_status_t { ok, usage_error, value_error };

// Reads argv; on a usage or value error sets `message` to one line.
parse_status_t parse_options(const std::vector<std::string>& args, options_t& options, std::string& message);

// What OUT asks for: a PNG file with --at, a PNG pattern with %d, a video
// or a timecode soundtrack (.wav).
std::optional<output_kind_t> output_kind(const options_t& options, std::string& message);

// The file name of frame `index` of a sequence pattern such as frame-%05d.png.
std::string sequence_name(const std::string& pattern, long index);
// Whether `pattern` holds exactly one %d (with an optional zero-padded width)
// and otherwise only %%.
bool is_sequence_pattern(const std::string& pattern);

void print_usage(std::ostream& os);

}  // namespace hokuva_render
