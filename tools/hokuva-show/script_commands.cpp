// hokuva-show compile SCRIPT -o SHOW and the script side of check: a show
// script compiled into the show model, all or nothing.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/crew/firing_plan.h"
#include "hokuva/script/script.h"
#include "hokuva/crew/script_plan.h"
#include "libutils/error.h"
#include "output_guard.h"
#include "show_file.h"

namespace hokuva_show {

int compile_command(const arguments_t& args) {
  std::string script, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (script.empty() && args[i] != "-o") {
      script = args[i];
    } else {
      return usage_error("compile", args[i], "expects SCRIPT -o SHOW");
    }
  }
  if (script.empty() || out.empty()) return usage_error("compile", "compile", "expects SCRIPT -o SHOW");
  hokuva::compiled_script_t compiled;
  // The compiler has said what is wrong, at its place in the script.
  if (!hokuva::compile_script_file(script, compiled)) return 1;
  if (const int refused = refuse_output_over_input(out, compiled)) return refused;
  std::string reason;
  // Shot by shot: a show of thousands of cues never stands whole in memory.
  if (!saveshow(out, hokuva::show_runs(compiled), reason)) return fail(out, reason);
  return 0;
}

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the music cannot be played, or empty when it can be opened.
std::string music_fault(const std::string& music) {
  std::error_code error;
  if (std::filesystem::is_directory(music, error)) return std::strerror(EISDIR);
  errno = 0;
  std::ifstream in(music, std::ios::binary);
  if (in.is_open()) return {};
  return std::strerror(errno ? errno : ENOENT);
}

}  // namespace

int check_script(const std::string& path) {
  hokuva::compiled_script_t compiled;
  if (!hokuva::compile_script_file(path, compiled)) return 1;
  // The checks `firing` makes for the script's own firing system, written
  // as it writes them.
  std::vector<hokuva::firing_event_t> events;
  std::vector<hokuva::firing_error_t> errors;
  if (hokuva::plan_firing(hokuva::plan_from_script(compiled), events, errors) > 0) return 1;
  // The viewer and the render tool refuse a script whose music is not there.
  const std::string fault = compiled.music.empty() ? std::string() : music_fault(compiled.music);
  if (!fault.empty()) libutils::report_line(path + ": the music '" + compiled.music + "' cannot be read: " + fault);
  // Shots are in firing order: a cue's chase may interleave with others.
  std::set<unsigned> cues;
  for (const hokuva::script_cue_t& shot : compiled.cues) cues.insert(shot.cue);
  std::cout << path << ": " << counted(cues.size(), "cue", "cues") << ", "
            << counted(compiled.cues.size(), "shot", "shots") << ", "
            << counted(compiled.warnings.size(), "warning", "warnings") << '\n';
  return fault.empty() ? 0 : 1;
}

}  // namespace hokuva_show
