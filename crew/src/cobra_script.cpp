#include <cmath>
#include <cstdio>

#include "csv_text.h"
#include "hokuva/address_limits.h"
#include "script_writers.h"

namespace hokuva {

namespace {

constexpr const char* k_line_end = "\r\n";

// HH:MM:SS.hh followed by "s", to 1/100 s.
std::string cobra_time(double seconds) {
  long long hundredths = std::llround(seconds * 100.0);
  if (hundredths < 0) hundredths = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02llds", hundredths / 360000,
                hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
  return text;
}

std::string description(const firing_event_t& e) {
  std::string text = e.m_effect;
  if (e.m_calibre_mm > 0) text.append(" ").append(number_text(e.m_calibre_mm)).append("mm");
  if (e.m_quantity > 1) text.append(" x").append(std::to_string(e.m_quantity));
  text.append(" @").append(e.m_position);
  if (e.m_angle_deg != 0) text.append(" ").append(number_text(e.m_angle_deg)).append("deg");
  text.append(" line ").append(std::to_string(e.m_line));
  return csv_field(ascii_only(text));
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
    const double t = show.m_timecode_locked ? timecode_seconds(show, e.m_ignition) : e.m_ignition;
    const system_address_t address = system_address(limits, e.m_module, e.m_pin);
    out += cobra_time(t) + ",channel " + std::to_string(address.m_channel) + ",cue " +
           std::to_string(address.m_cue) + "," + description(e) + k_line_end;
  }
  return out;
}

}  // namespace hokuva
