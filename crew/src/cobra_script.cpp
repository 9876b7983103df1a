#include <algorithm>
#include <cmath>
#include <cstdio>

#include "csv_text.h"
#include "hokuva/crew/address_limits.h"
#include "hokuva/crew/firing_script.h"
#include "script_writers.h"

namespace hokuva {

namespace {

constexpr const char* k_line_end = "\r\n";

// Cobra's finest step is 1/100 s (1/10 s on older units, as the resolution says).
double cobra_resolution(const crew_show_t& show) { return std::max(show.m_resolution_s, 0.01); }

// Seconds on the audio box's clock: from the first sample of the music file
// the header names, or show time when there is none.
double audio_box_seconds(const crew_show_t& show, double t) {
  return show.m_music_path.empty() ? t : t - show.m_music_start_s;
}

// HH:MM:SS.h or HH:MM:SS.hh followed by "s".
std::string cobra_time(double seconds, double resolution) {
  const int decimals = std::clamp(resolution_decimals(resolution), 1, 2);
  const long long scale = decimals == 1 ? 10 : 100;
  long long units = std::llround(rounded_to_resolution(seconds, resolution) * scale);
  if (units < 0) units = 0;
  const long long whole = units / scale;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%0*llds", whole / 3600, whole / 60 % 60, whole % 60,
                decimals, units % scale);
  return text;
}

}  // namespace

std::string cobra_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events) {
  const crew_show_t& show = plan.m_show;
  std::string music = show.m_music_path;
  if (size_t slash = music.find_last_of('/'); slash != std::string::npos) music.erase(0, slash + 1);
  // Started by cue 1 on channel 0, no deadman, back to channel 0 at the end.
  std::string out = "channel 0,cue 1,n/a,return-channel 0," + csv_field(ascii_only(music)) + "," +
                    csv_field(ascii_only(show.m_title)) + k_line_end;
  const address_limits_t& limits = address_limits("cobra");
  for (const firing_event_t& e : events) {
    const system_address_t address = system_address(limits, e.m_module, e.m_pin);
    out += cobra_time(audio_box_seconds(show, e.m_ignition), cobra_resolution(show)) + ",channel " +
           std::to_string(address.m_channel) + ",cue " + std::to_string(address.m_cue) + "," +
           csv_field(ascii_only(firing_description(e))) + k_line_end;
  }
  return out;
}

void check_cobra_script(const crew_plan_t& plan, const std::vector<firing_event_t>& events,
                        std::vector<firing_error_t>& errors) {
  const crew_show_t& show = plan.m_show;
  for (const firing_event_t& e : events) {
    if (audio_box_seconds(show, e.m_ignition) > -cobra_resolution(show) / 2) continue;
    char text[400];
    std::snprintf(text, sizeof text,
                  "ignition at show time %.2f s is before the music starts (music_start %.2f s): Cobra's "
                  "audio box counts from the start of the music file",
                  e.m_ignition, show.m_music_start_s);
    add_firing_error(plan, e.m_line, e.m_column, text, errors);
  }
}

}  // namespace hokuva
