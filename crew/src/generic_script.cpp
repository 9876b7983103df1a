/*
 * Writes the system-neutral script: comma-separated, one row per event, with ignition and effect
 * given both in seconds and as timecode. The first cell tells the header row from the data rows.
 * The events are taken as planned, in their order and with their numbers, and timecode_seconds
 * moves show times onto the timecode clock for the labels.
 */
#include <cstdio>

#include "csv_text.h"
#include "hokuva/crew/timecode.h"
#include "script_writers.h"

namespace hokuva {

namespace {
constexpr const char* k_line_end = "\r\n";
constexpr const char* k_columns[] = {
    "FIRING_HEADER_ROW", "EVENT",       "IGNITION_S",  "IGNITION_TC", "EFFECT_S",
    "EFFECT_TC",         "PREFIRE_S",   "POSITION",    "MODULE",      "PIN",
    "EFFECT",            "CALIBRE_MM",  "CALIBRE_IN",  "QUANTITY",    "ANGLE",
    "AZIMUTH",           "SCRIPT_LINE", "PART_NUMBER", "PRODUCT",     "DESCRIPTION",
    "COLOURS",           "HAZARD",      "NET_EXPLOSIVE_G", "NOTE"};
}  // namespace

// Example: start hour 1, a lead-in of 10 s and t = 5 give 3600 + 10 + 5 = 3615.
double timecode_seconds(const crew_show_t& show, double t) {
  return show.m_start_hour * 3600.0 + show.m_lead_in_s + t;
}

std::string generic_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events) {
  const crew_show_t& show = plan.m_show;
  const double resolution = show.m_resolution_s;
  std::string out;
  for (const char* column : k_columns) {
    if (!out.empty()) out += ',';
    out += column;
  }
  out += k_line_end;
  for (const firing_event_t& e : events) {
    char inches[32];
    std::snprintf(inches, sizeof inches, "%.1f", e.m_calibre_mm / 25.4);
    const crew_product_t& product = e.m_product;
    // Net explosive is multiplied by the quantity: 30 g and 4 pieces give 120. A total of zero
    // leaves the cell empty.
    const double explosive = product.m_net_explosive_g * e.m_quantity;
    // The cells must keep the order of k_columns. For the prefire at a resolution of 0.1 s, an
    // effect at 2.04 and an ignition at 0.96 are written 2.0 and 1.0, so it reads 1.0, although
    // the true 1.08 would round to 1.1.
    const std::string fields[] = {
        "FIRING_DATA_ROW",
        std::to_string(e.m_number),
        resolution_text(e.m_ignition, resolution),
        timecode_label(timecode_seconds(show, e.m_ignition), show.m_fps),
        resolution_text(e.m_effect_time, resolution),
        timecode_label(timecode_seconds(show, e.m_effect_time), show.m_fps),
        // The written times' difference, so that the three agree as written.
        resolution_text(rounded_to_resolution(e.m_effect_time, resolution) -
                            rounded_to_resolution(e.m_ignition, resolution),
                        resolution),
        csv_text_field(e.m_position),
        std::to_string(e.m_module),
        std::to_string(e.m_pin),
        csv_text_field(e.m_effect),
        number_text(e.m_calibre_mm),
        inches,
        std::to_string(e.m_quantity),
        number_text(e.m_angle_deg),
        number_text(e.m_azimuth_deg),
        std::to_string(e.m_line),
        csv_field(product.m_part_number),
        csv_field(product.m_name),
        csv_field(product.m_description),
        csv_field(joined(e.m_colours, " ")),
        csv_field(product.m_hazard_class),
        explosive > 0 ? number_text(explosive) : std::string(),
        csv_field(e.m_note)};
    bool first = true;
    for (const std::string& field : fields) {
      if (!first) out += ',';
      out += field;
      first = false;
    }
    out += k_line_end;
  }
  return out;
}

}  // namespace hokuva
