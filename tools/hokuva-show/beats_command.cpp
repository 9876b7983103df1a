// hokuva-show beats MUSIC [BEATS_PER_BAR]
#include <iostream>
#include <string>

#include "command.h"
#include "hokuva/beat_analysis.h"
#include "hokuva/beats_file.h"

namespace hokuva_show {

int beats_command(const arguments_t& args) {
  if (args.empty() || args.size() > 2) return usage_error("beats", "beats", "expects MUSIC [BEATS_PER_BAR]");
  hokuva::analysis_options_t options;
  if (args.size() == 2) {
    std::size_t used = 0;
    int per_bar = 0;
    try {
      per_bar = std::stoi(args[1], &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != args[1].size() || per_bar < 1 || per_bar > 64)
      return usage_error("beats", args[1], "BEATS_PER_BAR must be a whole number from 1 to 64");
    options.beats_per_bar = per_bar;
  }
  hokuva::beat_map_t map;
  options.find_metre = args.size() == 1;
  if (!hokuva::analyse_music(args[0], map, options)) return fail(args[0], "cannot work out its beats");
  std::cout << hokuva::format_beats(map);
  return 0;
}

}  // namespace hokuva_show
