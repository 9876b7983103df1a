#pragma once
// The crew's plan of a compiled show script: every shot a cue of its own
// (a chase or fan takes one pin per shot), the site, the warnings, and the
// addresses, timecode and firing resolution the script gave. fps > 0
// overrides the script's timecode rate.
#include "hokuva/crew/crew_plan.h"
#include "hokuva/script/script.h"

namespace hokuva {

crew_plan_t plan_from_script(const compiled_script_t& script, double fps = 0.0);

}  // namespace hokuva
