#pragma once
// Firing scripts: the files a firing system's controller loads. Each writer
// lays its file out as the system's documentation describes it. Times are
// written rounded to the show's firing resolution, with as many decimals as
// it has (0.1 s: one, 0.01 s: two). Rows are in ignition order, ties in the
// order of the cues. Every row says what is fired: the part number, the
// product's name (else the effect) and description, its colours and the
// cue's note.
//
// generic: a tool-neutral CSV (UTF-8, comma, CRLF). One header row whose
//   first field is FIRING_HEADER_ROW and names the columns, then one
//   FIRING_DATA_ROW per event: event number, ignition and effect time and
//   prefire in seconds of show time and as HH:MM:SS:FF timecode at the
//   show's rate (nearest frame of the timecode the soundtrack carries, start
//   hour + lead-in + show time; HH:MM:SS;FF at 29.97 drop frame), position,
//   module, pin, effect, calibre in mm and inches, quantity, angle, azimuth,
//   the cue's line in the show script, part number, product, description,
//   colours (space-separated), hazard class, net explosive quantity in
//   grams (per pin: the product's times the quantity) and note.
// cobra: Cobra's script (.csv, ASCII, comma, CRLF). A header row (trigger
//   channel, trigger button, deadman button, return channel, audio box file,
//   script name), then one event row per module/pin/ignition: time as
//   HH:MM:SS.hs (1/10 s) or HH:MM:SS.hhs (1/100 s) after the resolution,
//   "channel N", "cue N", and a description (see firing_description). The
//   audio box plays the music file the header names, so the times count
//   from that file's first sample: show time - music_start. A cue fired
//   before the music starts cannot be written (an error at its cue).
// firebywire: FireByWire's CSV (ASCII, comma, CRLF). A header row, then one
//   row per moment: row number, effect time and event (ignition) time in
//   seconds of show time, then an (effect, channel) pair per position in
//   the site's order, filled for the positions fired then. A position's
//   channels count its pins on through its modules (the second module of 18
//   pins starts at channel 19).
// firelinx: Firelinx's CSV (UTF-8, tab, CRLF). `#` lines give the format
//   version and the hazard groups' bit flags (`#HazardGroups`, one
//   BIT=CLASS field per hazard class, in order of first use), then a column-
//   name row and one row per rail (module), pin and ignition time: time in
//   seconds of show time, rail, pin, hazard group bits, position, effect,
//   part number, description, colours, note. Tabs and line ends inside a
//   text become spaces.
// firepioneer: Fire Pioneer's CSV (UTF-8 with a byte order mark, `;`, CRLF).
//   A column-name row, then one row per module/pin/time event: time in
//   seconds of show time, module, pin, Segment (the show's one track, 1),
//   Priority (the hazard class), position, effect, EffectComment1 (the part
//   number), EffectComment2 (description and colours), EffectComment3 (the
//   note).
// Show time 0 is where a controller locked to timecode reads start hour +
// lead-in (the timecode soundtrack's frame at the end of its lead-in); a
// system started by hand is started at show time 0.
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/crew/crew_plan.h"
#include "hokuva/crew/firing_plan.h"

namespace hokuva {

enum class firing_format_t { generic, cobra, firebywire, firelinx, firepioneer };

// One firing system: its name in scripts and on the command line, its
// file, and the checks its files add to plan_firing's. More systems are
// more rows of firing_systems() (firing_script.cpp).
struct firing_system_t {
  firing_format_t m_format;
  const char* m_name;
  const char* m_extension;  // with its dot
  // The whole file, from events made by plan_firing.
  std::string (*m_write)(const crew_plan_t& plan, const std::vector<firing_event_t>& events);
  // Errors of this system's own, each at its cue (see add_firing_error); may be null.
  void (*m_check)(const crew_plan_t& plan, const std::vector<firing_event_t>& events,
                  std::vector<firing_error_t>& errors);
};

const std::vector<firing_system_t>& firing_systems();
const firing_system_t& firing_system(firing_format_t format);

// A name of firing_systems(); false for any other name.
bool firing_format_of_name(std::string_view name, firing_format_t& format);
const char* firing_format_name(firing_format_t format);
// The file name extension the system expects, with its dot.
const char* firing_format_extension(firing_format_t format);
// "generic, cobra, ...", for messages.
std::string firing_format_names();

// The whole file, from events made by plan_firing.
std::string firing_script_text(firing_format_t format, const crew_plan_t& plan,
                               const std::vector<firing_event_t>& events);

// What one event fires, in one line of text: part number, product name (or
// the effect), calibre, the product's description, colours, quantity,
// position, angle, script line and note, those that are set.
std::string firing_description(const firing_event_t& event);

// Every check a firing script of this system needs: plan_firing's and the
// system's own. Returns the number of errors, each also on standard error.
int check_firing_script(const crew_plan_t& plan, firing_format_t format, std::vector<firing_event_t>& events,
                        std::vector<firing_error_t>& errors);

// Checks and addresses the plan, then writes the file: false, with each
// error on standard error (and in `errors`), when a check fails or the file
// cannot be written. Nothing is written when a check fails.
bool export_firing_script(const crew_plan_t& plan, firing_format_t format, const std::string& path,
                          std::vector<firing_error_t>& errors);

}  // namespace hokuva
