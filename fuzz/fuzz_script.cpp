// Show scripts and .beats files: any text compiles or is refused with
// errors (never a crash, however deep it nests or whatever it names), and
// a .beats text that reads is written as one that reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hokuva/music/beats_file.h"
#include "hokuva/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hokuva::compiled_script_t script;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  // No music is decoded: a script may name any file.
  quiet.analyse = [](const std::string&, hokuva::beat_map_t&, const hokuva::analysis_options_t&) { return false; };
  hokuva::compile_script_text(text, "fuzz.show.toml", script, quiet);

  hokuva::beat_map_t map;
  if (hokuva::parse_beats(text, "fuzz.beats", map)) {
    const std::string written = hokuva::format_beats(map);
    hokuva::beat_map_t back;
    if (!hokuva::parse_beats(written, "written.beats", back) || hokuva::format_beats(back) != written) std::abort();
  }
  return 0;
}
