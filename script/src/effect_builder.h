#pragma once
// One shot of an effect, expanded into shells of the show model.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/show/firework.h"
#include "hokuva/script/shell_recipe.h"

namespace hokuva {

struct shot_spec_t : shot_params_t {
  const effect_def_t* effect = nullptr;
  // A cake's tubes: the effect each fires.
  const effect_def_t* shot_effect = nullptr;
  // Stars as the recipe player draws them: no trail sparks and steady
  // colours, each star carrying its trail and flicker (star_traits.h).
  bool playing = false;
};

struct built_shot_t {
  // Empty when only the plan was asked for.
  std::vector<firework_t> shells;
  double prefire = 0.0;
  // Show time after which none of its points is drawn: an upper bound,
  // worked out from the timing alone.
  double end = 0.0;
  libgr::position3_t burst{};  // site metres
  double height = 0.0, diameter = 0.0;
  // The lowest point a star reaches while burning, in site metres.
  double lowest_star = 0.0;
};

// False with a message when the model cannot fly the shot. Without
// make_stars only the plan is worked out (timing, burst, height, spread,
// end), which costs nothing per star; the plan is the same either way.
bool build_shot(const shot_spec_t& spec, built_shot_t& out, std::string& error,
                bool make_stars = true);

}  // namespace hokuva
