// hokuva-show compile SCRIPT -o SHOW and the script side of check: a show
// script compiled into the show model, all or nothing.
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/firing_plan.h"
#include "hokuva/script.h"
#include "hokuva/script_plan.h"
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

int check_script(const std::string& path) {
  hokuva::compiled_script_t compiled;
  if (!hokuva::compile_script_file(path, compiled)) return 1;
  // The checks `firing` makes for the script's own firing system, written
  // as it writes them.
  std::vector<hokuva::firing_event_t> events;
  std::vector<hokuva::firing_error_t> errors;
  if (hokuva::plan_firing(hokuva::plan_from_script(compiled), events, errors) > 0) return 1;
  // Shots are in firing order: a cue's chase may interleave with others.
  std::set<unsigned> distinct;
  for (const hokuva::script_cue_t& shot : compiled.cues) distinct.insert(shot.cue);
  const std::size_t cues = distinct.size();
  std::cout << path << ": " << cues << (cues == 1 ? " cue, " : " cues, ") << compiled.cues.size()
            << (compiled.cues.size() == 1 ? " shot, " : " shots, ") << compiled.warnings.size() << (compiled.warnings.size() == 1 ? " warning" : " warnings") << '\n';
  return 0;
}

}  // namespace hokuva_show
