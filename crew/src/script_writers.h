#pragma once
// One function per firing system's file layout (see firing_script.h), and
// the checks a system adds.
#include <string>
#include <vector>

#include "hokuva/crew/crew_plan.h"
#include "hokuva/crew/firing_plan.h"

namespace hokuva {

std::string generic_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events);
std::string cobra_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events);
std::string firebywire_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events);
std::string firelinx_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events);
std::string firepioneer_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events);

// Cobra's audio box counts from the music file's start: a cue before it is an error.
void check_cobra_script(const crew_plan_t& plan, const std::vector<firing_event_t>& events,
                        std::vector<firing_error_t>& errors);

// Seconds on the timecode the soundtrack carries at show time t.
double timecode_seconds(const crew_show_t& show, double t);

}  // namespace hokuva
