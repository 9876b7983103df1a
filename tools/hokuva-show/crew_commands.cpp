// hokuva-show firing and report: what the crew takes to the site, made from
// the same show script the designer previews.
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/crew/firing_script.h"
#include "hokuva/crew/music_level.h"
#include "hokuva/script/script.h"
#include "hokuva/crew/script_plan.h"
#include "hokuva/crew/show_report.h"
#include "output_guard.h"

namespace hokuva_show {

namespace {

struct crew_arguments_t {
  // Left out, the script's firing system and timecode rate.
  std::string script, out, format;
  double fps = 0.0;
};

// SCRIPT [--format F] [--fps N] -o OUT, in any order after SCRIPT.
bool read_arguments(const char* command, const arguments_t& args, bool takes_format, crew_arguments_t& out,
                    int& status) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "-o" && has_value) {
      out.out = args[++i];
    } else if (takes_format && a == "--format" && has_value) {
      out.format = args[++i];
    } else if (takes_format && a == "--fps" && has_value) {
      char* end = nullptr;
      out.fps = std::strtod(args[++i].c_str(), &end);
      if (*end || !(out.fps == 24 || out.fps == 25 || out.fps == 29.97 || out.fps == 30)) {
        status = usage_error(command, args[i], "the frame rate is 24, 25, 29.97 or 30");
        return false;
      }
    } else if (out.script.empty() && a.rfind("-", 0) != 0) {
      out.script = a;
    } else {
      status = usage_error(command, a, "is not an argument of this command");
      return false;
    }
  }
  if (out.script.empty() || out.out.empty()) {
    status = usage_error(command, command, takes_format ? "expects SCRIPT --format F -o OUT" : "expects SCRIPT -o OUT");
    return false;
  }
  return true;
}

}  // namespace

int firing_command(const arguments_t& args) {
  crew_arguments_t a;
  int status = 0;
  if (!read_arguments("firing", args, true, a, status)) return status;
  hokuva::firing_format_t format;
  if (!a.format.empty() && !hokuva::firing_format_of_name(a.format, format))
    return usage_error("firing", a.format, "unknown format (" + hokuva::firing_format_names() + ")");
  hokuva::compiled_script_t script;
  if (!hokuva::compile_script_file(a.script, script)) return 1;
  if (const int refused = refuse_output_over_input(a.out, script)) return refused;
  if (a.format.empty()) hokuva::firing_format_of_name(script.firing.system, format);
  hokuva::crew_plan_t plan = hokuva::plan_from_script(script, a.fps);
  // The addresses are checked against the system written for.
  plan.m_show.m_system = hokuva::firing_format_name(format);
  std::vector<hokuva::firing_error_t> errors;
  // Each failed check has been written at its place in the script.
  if (!hokuva::export_firing_script(plan, format, a.out, errors)) return 1;
  return 0;
}

int report_command(const arguments_t& args) {
  crew_arguments_t a;
  int status = 0;
  if (!read_arguments("report", args, false, a, status)) return status;
  hokuva::compiled_script_t script;
  if (!hokuva::compile_script_file(a.script, script)) return 1;
  if (const int refused = refuse_output_over_input(a.out, script)) return refused;
  hokuva::crew_plan_t plan = hokuva::plan_from_script(script);
  // The timeline shows the music's level under the firings.
  hokuva::add_music_level(plan);
  if (!hokuva::write_show_report(plan, a.out)) return fail(a.out, "cannot be written");
  return 0;
}

}  // namespace hokuva_show
