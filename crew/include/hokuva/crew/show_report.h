#pragma once
// The show report for the crew, as a PDF: title page, product list, a rack
// chart per position, the timeline (with the music's level), the safety plan
// and the compiler's warnings. The file carries a fixed creation date, so
// the same plan always gives the same file.
#include <string>

#include "hokuva/crew/crew_plan.h"

namespace hokuva {

// False, with a line on standard error, when the file cannot be written.
// Errors of the firing checks do not stop the report: they are listed with
// the warnings.
bool write_show_report(const crew_plan_t& plan, const std::string& path);

}  // namespace hokuva
