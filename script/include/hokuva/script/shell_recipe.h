#pragma once
// One shot of a compiled script as an effect recipe: the effect with the
// cue's options applied, calibre, colours, aim, place, time and seed. Its
// stars are made only when asked for, the same for the same recipe on any
// machine and thread, so a show holds a few hundred bytes a shot and makes
// the stars of the shells alive at a moment only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/show/firework.h"
#include "libgr/types.h"

namespace hokuva {

// A shot beside its effect: what the effect builder makes its stars from.
struct shot_params_t {
  double caliber = 0.0;                               // mm
  std::vector<libgr::color3a_t> colours;              // the cue's; empty for the effect's own
  double angle = 0.0, azimuth = 0.0;                  // degrees
  std::vector<std::pair<std::string, double>> extra;  // the effect's own numbers
  libgr::position3_t at{};                            // site metres
  double effect_time = 0.0;
  std::uint64_t seed = 0;
};

struct shell_recipe_t : shot_params_t {
  // The shots of one cue share these.
  std::shared_ptr<const effect_def_t> effect;
  std::shared_ptr<const effect_def_t> shot_effect;  // a cake's tubes; null otherwise
  // Show seconds it draws in: from its launch until, at the latest, its
  // last point goes out.
  double begin = 0.0, end = 0.0;
  // Its plan, in site metres: where it bursts, how far its stars spread
  // and the lowest point they reach while burning.
  libgr::position3_t burst{};
  float radius = 0.0f;
  float lowest = 0.0f;
};

// Appends the shells of a recipe as the show model holds them (launch
// points unraised, as show files hold them). False only for a recipe the
// compiler would have refused.
bool make_shells(const shell_recipe_t& recipe, std::vector<firework_t>& out);

}  // namespace hokuva
