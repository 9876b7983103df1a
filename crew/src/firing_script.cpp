#include "hokuva/firing_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "libutils/error.h"
#include "libutils/output_file.h"
#include "script_writers.h"

namespace hokuva {

bool firing_format_of_name(std::string_view name, firing_format_t& format) {
  if (name == "generic") {
    format = firing_format_t::generic;
    return true;
  }
  if (name == "cobra") {
    format = firing_format_t::cobra;
    return true;
  }
  return false;
}

const char* firing_format_name(firing_format_t format) {
  return format == firing_format_t::cobra ? "cobra" : "generic";
}

const char* firing_format_extension(firing_format_t) { return ".csv"; }

std::string firing_script_text(firing_format_t format, const crew_plan_t& plan,
                               const std::vector<firing_event_t>& events) {
  if (format == firing_format_t::cobra) return cobra_script_text(plan, events);
  return generic_script_text(plan, events);
}

bool export_firing_script(const crew_plan_t& plan, firing_format_t format, const std::string& path,
                          std::vector<firing_error_t>& errors) {
  std::vector<firing_event_t> events;
  if (plan_firing(plan, events, errors) > 0) return false;
  const std::string text = firing_script_text(format, plan, events);
  std::string reason;
  if (libutils::write_output_file(path, text, reason)) return true;
  libutils::report("%s: the firing script could not be written: %s", path.c_str(), reason.c_str());
  return false;
}

}  // namespace hokuva
