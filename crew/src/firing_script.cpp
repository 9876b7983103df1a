/*
 * Picks the writer for a firing system and takes a plan from check to file. The table in
 * firing_systems ties each format to its name, extension, writer and optional check, and the
 * lookups below read it, so a new system needs its entry there. export_firing_script plans and
 * checks first, and makes the text only if no error was found.
 */
#include "hokuva/crew/firing_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "csv_text.h"
#include "libutils/error.h"
#include "libutils/output_file.h"
#include "script_writers.h"

namespace hokuva {

// A null check means that the system adds no rules to those of plan_firing. The generic entry must
// stay first, as firing_system falls back on it.
const std::vector<firing_system_t>& firing_systems() {
  static const std::vector<firing_system_t> systems{
      {firing_format_t::generic, "generic", ".csv", generic_script_text, nullptr},
      {firing_format_t::cobra, "cobra", ".csv", cobra_script_text, check_cobra_script},
      {firing_format_t::firebywire, "firebywire", ".csv", firebywire_script_text, nullptr},
      {firing_format_t::firelinx, "firelinx", ".csv", firelinx_script_text, nullptr},
      {firing_format_t::firepioneer, "firepioneer", ".csv", firepioneer_script_text, nullptr},
  };
  return systems;
}

const firing_system_t& firing_system(firing_format_t format) {
  for (const firing_system_t& system : firing_systems())
    if (system.m_format == format) return system;
  return firing_systems().front();
}

// The name must match exactly, case included; format is left untouched when none does.
bool firing_format_of_name(std::string_view name, firing_format_t& format) {
  for (const firing_system_t& system : firing_systems())
    if (name == system.m_name) {
      format = system.m_format;
      return true;
    }
  return false;
}

const char* firing_format_name(firing_format_t format) { return firing_system(format).m_name; }

const char* firing_format_extension(firing_format_t format) { return firing_system(format).m_extension; }

std::string firing_format_names() {
  std::vector<std::string> names;
  for (const firing_system_t& system : firing_systems()) names.push_back(system.m_name);
  return joined(names, ", ");
}

std::string firing_script_text(firing_format_t format, const crew_plan_t& plan,
                               const std::vector<firing_event_t>& events) {
  return firing_system(format).m_write(plan, events);
}

std::string firing_description(const firing_event_t& e) {
  std::vector<std::string> parts;
  if (!e.m_product.m_part_number.empty()) parts.push_back(e.m_product.m_part_number);
  parts.push_back(e.m_product.m_name.empty() ? e.m_effect : e.m_product.m_name);
  // A product's name often says its calibre already.
  const std::string calibre = number_text(e.m_calibre_mm) + "mm";
  // parts.back() is still the name here, so this has to come before anything else is added: "75mm
  // Peony" gets no second 75mm.
  if (e.m_calibre_mm > 0 && parts.back().find(calibre) == std::string::npos) parts.push_back(calibre);
  if (!e.m_product.m_description.empty()) parts.push_back("(" + e.m_product.m_description + ")");
  if (!e.m_colours.empty()) parts.push_back(joined(e.m_colours, "/"));
  if (e.m_quantity > 1) parts.push_back(std::string("x").append(std::to_string(e.m_quantity)));
  parts.push_back(std::string("@").append(e.m_position));
  if (e.m_angle_deg != 0) parts.push_back(number_text(e.m_angle_deg) + "deg");
  parts.push_back(std::string("line ").append(std::to_string(e.m_line)));
  std::string text = joined(parts, " ");
  if (!e.m_note.empty()) text.append(" - ").append(e.m_note);
  return one_line(text);
}

// The system's own check runs only on a plan that plan_firing passed without errors; it adds its
// findings to the same list.
int check_firing_script(const crew_plan_t& plan, firing_format_t format, std::vector<firing_event_t>& events,
                        std::vector<firing_error_t>& errors) {
  if (plan_firing(plan, events, errors) > 0) return static_cast<int>(errors.size());
  const firing_system_t& system = firing_system(format);
  if (system.m_check) system.m_check(plan, events, errors);
  return static_cast<int>(errors.size());
}

// False with an empty error list means that the plan passed but the file could not be written;
// that reason is reported, not added to errors.
bool export_firing_script(const crew_plan_t& plan, firing_format_t format, const std::string& path,
                          std::vector<firing_error_t>& errors) {
  std::vector<firing_event_t> events;
  if (check_firing_script(plan, format, events, errors) > 0) return false;
  const std::string text = firing_script_text(format, plan, events);
  std::string reason;
  if (libutils::write_output_file(path, text, reason)) return true;
  libutils::report("%s: the firing script could not be written: %s", path.c_str(), reason.c_str());
  return false;
}

}  // namespace hokuva
