// hokuva-show stats FILE
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/script/recipe_player.h"
#include "show_file.h"
#include "show_stats.h"

namespace hokuva_show {

// Accepts what openshow does, including a built-in name or "-". All counts are gathered before
// anything is printed.
int stats_command(const arguments_t& args) {
  if (args.size() != 1) return usage_error("stats", "stats", "expects FILE");
  hokuva::opened_show_t show;
  std::string reason;
  // An empty reason adds no line, only status 1.
  if (!openshow(args[0], show, reason)) return reason.empty() ? 1 : fail(args[0], reason);
  // A script's through its recipes, one shot's stars at a time.
  const show_stats_t s = show.recipes ? getstats(show.recipes->recipes()) : getstats(*show.shells);
  std::cout << "shells: " << s.shells << "\ngroups: " << s.groups << "\nlayers: " << s.layers
            << "\nramps: " << s.ramps << "\nmost points any frame can draw: " << s.maxpoints << '\n';
  // Without shells the two times were never set from a launch, so "none" is printed instead of 0.
  if (s.shells == 0) {
    std::cout << "first launch: none\nlast point out: none\n";
  } else {
    std::cout << "first launch: " << s.firstlaunch << " s\nlast point out: ";
    // One endless group anywhere is enough to make lastpoint irrelevant, so it is not printed.
    if (s.endless)
      std::cout << "never (a body layer without ramps keeps its shell's point on screen)\n";
    else
      std::cout << s.lastpoint << " s\n";
  }
  return 0;
}

}  // namespace hokuva_show
