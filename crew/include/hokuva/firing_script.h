#pragma once
// Firing scripts: the files a firing system's controller loads. Each writer
// lays its file out as the system's documentation describes it.
//
// generic: a tool-neutral CSV (UTF-8, comma, CRLF). One header row whose
//   first field is FIRING_HEADER_ROW and names the columns, then one
//   FIRING_DATA_ROW per event: event number, ignition and effect time and
//   prefire in seconds to 1/100 and as HH:MM:SS:FF timecode at the show's
//   rate (nearest frame, the timecode the soundtrack carries), position,
//   module, pin, effect, calibre in mm and inches, quantity, angle, azimuth
//   and the cue's line in the show script.
// cobra: Cobra's script (.csv, ASCII, comma, CRLF). A header row (trigger
//   channel, trigger button, deadman button, return channel, audio box file,
//   script name), then one event row per module/pin/ignition: time as
//   HH:MM:SS.hhs (1/100 s), "channel N", "cue N", and a description naming
//   the effect, calibre, position, quantity, angle and script line. When the
//   show is locked to timecode the times are the timecode's (lead-in and
//   start hour added), else show time.
// Rows are in ignition order (ties in the order of the cues).
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/crew_plan.h"
#include "hokuva/firing_plan.h"

namespace hokuva {

enum class firing_format_t { generic, cobra };

// "generic" or "cobra"; false for any other name.
bool firing_format_of_name(std::string_view name, firing_format_t& format);
const char* firing_format_name(firing_format_t format);
// The file name extension the system expects, with its dot.
const char* firing_format_extension(firing_format_t format);

// The whole file, from events made by plan_firing.
std::string firing_script_text(firing_format_t format, const crew_plan_t& plan,
                               const std::vector<firing_event_t>& events);

// Checks and addresses the plan, then writes the file: false, with each
// error on standard error (and in `errors`), when a check fails or the file
// cannot be written. Nothing is written when a check fails.
bool export_firing_script(const crew_plan_t& plan, firing_format_t format, const std::string& path,
                          std::vector<firing_error_t>& errors);

}  // namespace hokuva
