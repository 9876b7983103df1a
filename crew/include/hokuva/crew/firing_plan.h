#pragma once
// From the cues of a plan to firing events: one address (module + pin) per
// pin lit, the checks a firing system needs, rows in ignition order.
#include <string>
#include <vector>

#include "hokuva/crew/crew_plan.h"

namespace hokuva {

struct firing_event_t {
  // 1, 2, ... in ignition order.
  int m_number = 0;
  // Into crew_plan_t::m_cues, and the shot of that cue.
  int m_cue = 0;
  int m_shot = 0;
  int m_line = 0;
  int m_column = 0;
  double m_ignition = 0;
  double m_effect_time = 0;
  double m_prefire = 0;
  std::string m_position;
  int m_module = 0;
  int m_pin = 0;
  std::string m_effect;
  double m_calibre_mm = 0;
  int m_quantity = 1;
  double m_angle_deg = 0;
  double m_azimuth_deg = 0;
  std::vector<std::string> m_colours;
  crew_product_t m_product;
  std::string m_note;
};

struct firing_error_t {
  int m_line = 0;
  std::string m_text;
  // Of the cue's [[cue]] table, as check cites it.
  int m_column = 0;
  // "SCRIPT:LINE:COLUMN: text", as every command writes it.
  std::string m_located;
};

// Addresses every shot and checks the plan. The events come sorted by
// ignition time (ties keep the order of the cues). Checked, each error naming
// the script, line and column of its cue or position:
// - a module wired to two positions, or two modules sharing the firing
//   system's channels; a module number, size or channel the system does not
//   have (hokuva/crew/address_limits.h, for plan.m_show.m_system);
// - a position that does not exist, or has too few pins for its shots;
// - an explicit pin that is not on the position's modules;
// - two cues on one pin, or one pin lit twice closer than the resolution;
// - a negative ignition time; when the show is locked to timecode this is
//   reported as firing inside the lead-in, which precedes show time 0, since
//   the controller is then still locking on (ignition must be >= 0).
// Returns the number of errors, each also reported on standard error.
int plan_firing(const crew_plan_t& plan, std::vector<firing_event_t>& events,
                std::vector<firing_error_t>& errors);

// Adds an error at a line and column of the script, and writes it on
// standard error as "SCRIPT:LINE:COLUMN: text" (the place check names).
void add_firing_error(const crew_plan_t& plan, int line, int column, std::string text,
                      std::vector<firing_error_t>& errors);

// The modules each position ends up with: the given ones, or those numbered
// in order after every given module (each after the channels of the one
// before). Same order as plan.m_positions.
std::vector<std::vector<crew_module_t>> position_modules(const crew_plan_t& plan);

}  // namespace hokuva
