#pragma once
// What the crew library needs to know about a show: plain data filled in by
// whoever compiled the show script. Times are seconds of show time, where 0 is
// the first beat of the music and the timecode lead-in lies before it.
#include <optional>
#include <string>
#include <vector>

namespace hokuva {

// Metres on the site, seen from above: x across, y away from the audience.
struct crew_point_t {
  double m_x = 0;
  double m_y = 0;
};

// One firing module (a Cobra channel, a rail) and how many pins it has.
struct crew_module_t {
  int m_number = 0;
  int m_pins = 18;
};

struct crew_position_t {
  std::string m_name;
  crew_point_t m_at;
  // Given modules fix the position's capacity. Left empty, modules of
  // m_module_size pins are numbered after every given one, as many as the
  // position's shots need, or m_module_count of them when that is not 0.
  std::vector<crew_module_t> m_modules;
  int m_module_size = 18;
  int m_module_count = 0;
  double m_angle_deg = 0;
  // Where the position was named in the show script.
  int m_line = 0;
  int m_column = 0;
};

// What a cue fires, from the designer's product list; empty strings and
// zeros when the cue names a library effect only.
struct crew_product_t {
  std::string m_part_number;
  std::string m_maker;
  std::string m_name;
  std::string m_description;
  double m_duration_s = 0;
  // Net explosive quantity of one device, grams.
  double m_net_explosive_g = 0;
  // Hazard class, as "1.3G".
  std::string m_hazard_class;
  // Price of one device, in the list's currency.
  double m_price = 0;
  // Shots one device fires (a cake's), 1 for a shell.
  int m_shots = 1;
};

struct crew_cue_t {
  // Where the cue was written, for every message about it.
  int m_line = 0;
  // The script's cue this belongs to when a chase or fan was split into one
  // entry per shot; -1: a cue of its own.
  int m_cue = -1;
  int m_column = 0;
  std::string m_effect;
  // 0 for items without a calibre (ground effects).
  double m_calibre_mm = 0;
  // The moment the effect is seen (the burst of a shell), of the first shot.
  double m_effect_time = 0;
  // From ignition to effect: the lift time of a shell, the delay of a
  // ground item. Ignition = effect time - prefire.
  double m_prefire = 0;
  // A chase or fan: shot i fires from m_positions[i % size], at
  // m_shot_times[i] when given, else m_effect_time + i * m_step.
  std::vector<std::string> m_positions;
  int m_shots = 1;
  double m_step = 0;
  std::vector<double> m_shot_times;
  // A cake or a candle: all its shots come from one pin lit once.
  bool m_single_pin = false;
  // Devices fired together from each pin.
  int m_quantity = 1;
  double m_angle_deg = 0;
  double m_azimuth_deg = 0;
  // An explicit address for the first shot; the following shots take the
  // next pins of the same module. -1: assigned in order.
  int m_module = -1;
  int m_pin = -1;
  // The point under the burst, where the angle and azimuth carry a shell
  // (one-shot cues); unset: over the position.
  std::optional<crew_point_t> m_burst;
  // Colour names (or "#rrggbb") in burning order; empty: the effect's own.
  std::vector<std::string> m_colours;
  crew_product_t m_product;
  // The designer's free text for the crew.
  std::string m_note;
};

struct crew_site_t {
  // A polyline on the ground between the positions and the spectators, or
  // the outline of the area they stand in (closed: its last point joins the
  // first). The distances are hokuva/script/site_safety.h's.
  std::vector<crew_point_t> m_audience_line;
  bool m_audience_is_area = false;
  // The wind at burst height, metres per second towards east (x) and north
  // (y); both 0 when none is given.
  bool m_has_wind = false;
  crew_point_t m_wind;
};

// A message of the compiler, shown again in the report.
struct crew_warning_t {
  std::string m_file;
  int m_line = 0;
  std::string m_text;
  int m_column = 0;
};

struct crew_show_t {
  std::string m_title;
  // For the cover: where and when the show is fired, and who designed it.
  std::string m_venue;
  std::string m_date;
  std::string m_designer;
  // Up to the last effect or the end of the music, whichever is later.
  double m_duration_s = 0;
  std::string m_music_path;
  // The show time at which the music file starts playing.
  double m_music_start_s = 0;
  // 24, 25, 29.97 (drop frame) or 30.
  double m_fps = 30;
  double m_lead_in_s = 10;
  // The timecode's first hour: timecode = start hour + lead-in + show time.
  int m_start_hour = 0;
  // Fired by a controller locked to timecode (the lead-in rule applies), or
  // started by hand at show time 0.
  bool m_timecode_locked = true;
  // The firing system's smallest step of time.
  double m_resolution_s = 0.01;
  // The show script, named in every message about a cue.
  std::string m_script;
  // The firing system the addresses are checked for (hokuva/crew/address_limits.h).
  std::string m_system = "generic";
};

struct crew_plan_t {
  crew_show_t m_show;
  std::vector<crew_position_t> m_positions;
  std::vector<crew_cue_t> m_cues;
  crew_site_t m_site;
  std::vector<crew_warning_t> m_warnings;
  // The music's level over the show, for the timeline chart: bucket i covers
  // show time [i, i + 1) * duration / size. Empty when there is no music.
  std::vector<float> m_wave_min;
  std::vector<float> m_wave_max;
};

// "FILE:LINE:COLUMN: [warning: ]text", as the compiler writes its messages
// (without "FILE:" when there is no file).
std::string located_message(const std::string& file, int line, int column, bool warning, const std::string& text);

// The distance a cue of this calibre keeps from the audience
// (hokuva::safety_distance_m, the same for every site).
double safety_radius_m(const crew_site_t& site, double calibre_mm);

}  // namespace hokuva
