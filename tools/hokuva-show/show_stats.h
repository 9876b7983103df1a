#pragma once
// What a show holds and when it plays, for the stats command.
#include <cstddef>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/script/shell_recipe.h"

namespace hokuva_show {

struct show_stats_t {
  std::size_t shells = 0, groups = 0, layers = 0, ramps = 0;
  // The most points any frame can draw.
  std::size_t maxpoints = 0;
  // Show times in seconds; meaningless for an empty show.
  double firstlaunch = 0.0;
  double lastpoint = 0.0;
  // A shell marker layer keeps the shell's point on screen for good.
  bool endless = false;
};

show_stats_t getstats(const std::vector<hokuva::firework_t>& show);
// The same for a script's recipes (in firing order), made one shot at a time.
show_stats_t getstats(const std::vector<hokuva::shell_recipe_t>& recipes);

}  // namespace hokuva_show
