#pragma once
// The most a show script may hold, far above any real show and low enough
// that a script past them is refused before it takes memory or time: each
// is said in hokuva-script(5). A script file is at most 16 MB and nests at
// most 100 levels deep (libutils/regular_file.h, toml_nesting.h).
#include <cstddef>

namespace hokuva {

inline constexpr std::size_t max_script_cues = 10000;       // [[cue]] tables
inline constexpr std::size_t max_script_shots = 20000;      // shots of all cues together
inline constexpr std::size_t max_site_positions = 1000;     // [[site.position]] tables
inline constexpr std::size_t max_effect_layers = 16;        // [[effect.layer]] tables of one effect
inline constexpr double max_show_time_s = 24 * 3600.0;      // every launch and burst within a day

}  // namespace hokuva
