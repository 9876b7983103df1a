// hokuva-show stats FILE
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_path.h"
#include "show_file.h"
#include "show_stats.h"

namespace hokuva_show {

int stats_command(const arguments_t& args) {
  if (args.size() != 1) return usage_error("stats", "stats", "expects FILE");
  show_stats_t s;
  if (hokuva::is_show_script(args[0]) && !hokuva::find_built_in_show(args[0])) {
    // Through its recipes, one shot's stars at a time.
    hokuva::compiled_script_t script;
    if (!hokuva::compile_script_file(args[0], script)) return 1;
    s = getstats(script.shells);
  } else {
    std::vector<hokuva::firework_t> show;
    std::string reason;
    if (!getshow(args[0], show, reason)) return fail(args[0], reason);
    s = getstats(show);
  }
  std::cout << "shells: " << s.shells << "\ngroups: " << s.groups << "\nlayers: " << s.layers
            << "\nramps: " << s.ramps << "\nmost points any frame can draw: " << s.maxpoints << '\n';
  if (s.shells == 0) {
    std::cout << "first launch: none\nlast point out: none\n";
  } else {
    std::cout << "first launch: " << s.firstlaunch << " s\nlast point out: ";
    if (s.endless)
      std::cout << "never (a body layer without ramps keeps its shell's point on screen)\n";
    else
      std::cout << s.lastpoint << " s\n";
  }
  return 0;
}

}  // namespace hokuva_show
