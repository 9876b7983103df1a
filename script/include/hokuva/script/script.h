#pragma once
// Show scripts: a designer's cues of named effects at times and positions
// on a site (TOML), compiled into the show model every player plays.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/music/beat_cache.h"
#include "hokuva/music/beat_map.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/product.h"
#include "hokuva/script/script_time.h"
#include "hokuva/script/shell_recipe.h"
#include "libgr/types.h"

namespace hokuva {

// An error or a warning at a place in a script.
struct script_diagnostic_t {
  std::string file;
  unsigned line = 0, column = 0;
  bool warning = false;
  std::string message;
  // A remark that is neither error nor warning (warning is set too, so that
  // it fails nothing): how the show's time origin was set.
  bool note = false;
  // "FILE:LINE:COLUMN: message", with "warning: " or "note: " before the message.
  std::string text() const;
};

// A named mortar or ground position, in metres: x east, y north, z up
// from the ground.
struct site_position_t {
  std::string name;
  libgr::position3_t at{};
  unsigned line = 0;
  // Firing modules wired to this position, in the order their pins are
  // taken; empty: numbered after every given module, as many as its shots
  // need. `pins` is the size of each.
  std::vector<unsigned> modules;
  unsigned pins = 18;
  // The column of its name, beside `line`.
  unsigned column = 0;
};

// Eye and target in site metres (the scene adds launch_raise to z).
struct site_camera_t {
  libgr::position3_t eye{};
  libgr::position3_t target{};
  // True when the script gave it, false when worked out from the site.
  bool given = false;
};

struct site_t {
  std::vector<site_position_t> positions;
  // The audience: a line through two or more points, or an area (a
  // polygon of three or more). Empty when the script gives none.
  std::vector<libgr::position2_t> audience;
  bool audience_is_area = false;
  site_camera_t camera;
  // Water in front of the site, between the audience and the positions:
  // from the shore line through `shore` across `shore_facing` (the unit
  // direction towards the audience) as far as `water_width` that way.
  bool water = false;
  libgr::position2_t shore{};
  libgr::direction2_t shore_facing{0.0f, -1.0f};
  float water_width = 0.0f;
  // The wind at burst height, metres per second towards +x (east) and +y
  // (north); unset when the script gives none.
  std::optional<libgr::position2_t> wind;
};

// One shot: one device fired at one position. A cue with a count or a list
// of positions gives several, in firing order.
struct script_cue_t {
  unsigned cue = 0;   // index of the [[cue]] table in the script
  unsigned shot = 0;  // index within that cue's chase or fan
  unsigned line = 0, column = 0;
  double effect_time = 0.0;  // burst of a shell, start of a ground item
  double launch_time = 0.0;  // ignition
  double prefire = 0.0;      // effect_time - launch_time: lift or delay
  std::string position;
  libgr::position3_t at{};
  std::string effect;
  float caliber = 0.0f;  // mm
  unsigned quantity = 1;
  float angle = 0.0f;    // mortar tilt from vertical, degrees
  float azimuth = 0.0f;  // compass direction of the tilt, degrees
  // Where the effect happens, in site metres: the burst point of a shell,
  // the position of a ground item; and the rule's height and diameter.
  libgr::position3_t burst{};
  float burst_height = 0.0f;
  float burst_diameter = 0.0f;
  std::string note;
  // The colours as written (names or "#rrggbb"): the cue's, else its
  // product's; empty when the effect's own apply.
  std::vector<std::string> colours;
  // The product the cue names (`product = "PART"`); an empty part_number
  // when the cue names an effect.
  product_t product;
  // The firing address the script gave this shot (the shots of a chase
  // take the pins after the cue's); -1: assigned in order.
  int module = -1, pin = -1;
};

// The firing systems a script may name; the crew library writes each.
inline const std::vector<std::string> firing_system_names{"generic", "cobra", "firebywire", "firelinx",
                                                          "firepioneer"};

// How the show is fired: the timecode its controller locks to, and the
// firing system its script is written for.
struct script_firing_t {
  double fps = 30.0;  // 24, 25, 29.97 (drop frame) or 30
  double lead_in = 10.0;  // seconds of timecode before show time 0
  std::string system = "generic";  // one of firing_system_names
  double resolution = 0.01;  // the system's smallest step, seconds
};

// A [music] section: the beat set by hand, which wins over the analysis.
struct music_settings_t {
  std::optional<double> tempo;     // beats per minute
  std::optional<double> downbeat;  // music seconds of bar 1.1
  std::optional<int> beats_per_bar;
};

// A compiled script: its shots as the crew fires them (cues) and as effect
// recipes the players make stars from (shells), and what firing scripts and
// reports need.
struct compiled_script_t {
  std::string source;  // the script's path as given
  std::string title;
  // Where and when the show is fired and who designed it, for the paperwork.
  std::string venue, date, designer;
  std::string music;   // resolved against the script's folder; empty if none
  // Seconds the show begins before the script's time 0, for cues that launch
  // before it (the first launch is then show time 0); every time here, the
  // cues', the shells' and music_start, is a show time that includes it.
  double preroll = 0.0;
  std::vector<std::string> included;  // the effect files read, as opened
  // Show time at which the music starts: the script's music_start plus the pre-roll.
  double music_start = 0.0;
  music_settings_t music_settings;
  // The beat map the cues were timed by; null when no cue needed one.
  std::shared_ptr<const beat_map_t> beats;
  std::uint64_t seed = 0;
  script_firing_t firing;
  site_t site;
  // Shots in firing order (by launch time, then script order).
  std::vector<script_cue_t> cues;
  // One recipe a shot, in the same order.
  std::vector<shell_recipe_t> shells;
  std::vector<script_diagnostic_t> warnings;
  // Those of the warnings that are about the audience's safety
  // (hokuva/script/site_safety.h), in the same order.
  std::vector<script_diagnostic_t> safety;
};

// A time expression resolved through compile_options_t::resolve_time, with
// its kind, the time it counted from and the seconds it gave.
struct resolved_time_t {
  std::string expression;
  time_kind_t kind = time_kind_t::instant;
  double from = 0.0;
  double seconds = 0.0;
};

struct compile_options_t {
  // Reads time expressions that are not seconds or clock times.
  // Unset: bars, beats, markers and note values are read from the beat map
  // of the script's music (see script_beats.h).
  time_resolver_t resolve_time;
  // What makes the beat map when the .beats file is missing or stale.
  analyser_fn analyse = analyse_music;
  // Write each error and warning through libutils::report.
  bool report = true;
  // Where every error and warning goes as well, when set.
  std::vector<script_diagnostic_t>* diagnostics = nullptr;
  // Where every time the resolver gave goes as well, when set.
  std::vector<resolved_time_t>* resolved = nullptr;
};

// Compiles the script at path. All or nothing: false on any error, with
// `out` left empty; warnings do not fail the compile.
bool compile_script_file(const std::string& path, compiled_script_t& out,
                         const compile_options_t& options = {});
// The same for a script's text; `path` names it in messages and locates
// its music.
bool compile_script_text(std::string_view text, const std::string& path, compiled_script_t& out,
                         const compile_options_t& options = {});

// Every shell of a compiled script in the show model, shot by shot (launch
// points unraised, as show files hold them): the show file form. It makes
// every star of the show; players make only the shells alive at a moment.
std::vector<firework_t> make_show(const compiled_script_t& script);
// The same shells as runs for save(), one shot a run: written holding one
// shot's shells at a time (each shot is made twice, first to count).
shell_runs_t show_runs(const compiled_script_t& script);

}  // namespace hokuva
