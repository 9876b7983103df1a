#pragma once
// The crew's plan of a compiled show script: every shot a cue of its own
// (a chase or fan takes one pin per shot), the site, the warnings.
#include "hokuva/crew_plan.h"
#include "hokuva/script.h"

namespace hokuva {

crew_plan_t plan_from_script(const compiled_script_t& script, double fps = 30.0);

}  // namespace hokuva
