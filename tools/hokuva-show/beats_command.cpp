// hokuva-show beats MUSIC [BEATS_PER_BAR]
#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "hokuva/music/beat_analysis.h"
#include "hokuva/music/beats_file.h"
#include "libutils/error.h"

namespace hokuva_show {

namespace {

// Two reasons have their own wording; any other value is put down to quiet music.
const char* reason_text(const std::string& reason) {
  if (reason == "bar-1") return "where bar 1 falls";
  if (reason == "tempo") return "uneven beats (a sudden change of tempo, or a beat placed wrong)";
  return "the beat in quiet music";
}

std::string seconds_text(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", t);
  return text;
}

}  // namespace

// Prints the beat map on standard output, then one warning for each doubtful stretch. Doubts leave
// the exit status at 0; only bad arguments or an unusable map end the command early.
int beats_command(const arguments_t& args) {
  if (args.empty() || args.size() > 2) return usage_error("beats", "beats", "expects MUSIC [BEATS_PER_BAR]");
  hokuva::analysis_options_t options;
  if (args.size() == 2) {
    // stoi stops at the first character it cannot use, so `used` must reach the end of the
    // argument: "4x" stops after 1 of 2 characters and is refused. For an empty argument `used`
    // and the size are both 0, and the range test refuses it because per_bar is still 0.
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
  // The metre is looked for only when the user gave no beats per bar.
  options.find_metre = args.size() == 1;
  if (!hokuva::analyse_music(args[0], map, options)) return fail(args[0], "cannot work out its beats");
  // A map a show cannot count bars by is a failure, never an empty answer.
  if (map.beats.size() < 2 || !(map.tempo > 0))
    return fail(args[0], "no steady beat found in the music: give the script's [music] tempo and downbeat");
  std::cout << hokuva::format_beats(map);
  for (const hokuva::unsure_t& u : map.unsure)
    libutils::report_line("hokuva-show: " + args[0] + ": warning: unsure of " + reason_text(u.reason) + " from " +
                          seconds_text(u.from) + " to " + seconds_text(u.to) + " s: check it by ear");
  return 0;
}

}  // namespace hokuva_show
