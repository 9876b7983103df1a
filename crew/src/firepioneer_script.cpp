/*
 * Writes one semicolon-separated row per event, in the order given, after a UTF-8 byte order mark
 * and a row of column names. Text cells go through field(), while times and numbers are written
 * directly.
 */
#include "csv_text.h"
#include "hokuva/crew/firing_script.h"
#include "script_writers.h"

namespace hokuva {

namespace {
constexpr const char* k_line_end = "\r\n";
constexpr const char* k_byte_order_mark = "\xEF\xBB\xBF";
constexpr const char* k_columns[] = {"Time",   "Module",         "Pin",           "Segment",       "Priority",
                                     "Position", "Effect", "EffectComment1", "EffectComment2", "EffectComment3"};

// Line ends and tabs become spaces before quoting, so a row stays on one line; a semicolon in the
// text makes csv_field quote the cell.
std::string field(const std::string& text) { return csv_field(one_line(text), ';'); }
}  // namespace

std::string firepioneer_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events) {
  std::vector<std::string> names(std::begin(k_columns), std::end(k_columns));
  std::string out = k_byte_order_mark + joined(names, ";") + k_line_end;
  for (const firing_event_t& e : events) {
    // Description and colours share EffectComment2. Their "; " holds the separator, so a cell with
    // both comes out quoted.
    std::vector<std::string> details;
    if (!e.m_product.m_description.empty()) details.push_back(e.m_product.m_description);
    if (!e.m_colours.empty()) details.push_back(joined(e.m_colours, " "));
    const std::vector<std::string> cells{
        resolution_text(e.m_ignition, plan.m_show.m_resolution_s),
        std::to_string(e.m_module),
        std::to_string(e.m_pin),
        "1",
        field(e.m_product.m_hazard_class),
        field(e.m_position),
        field(e.m_product.m_name.empty() ? e.m_effect : e.m_product.m_name),
        field(e.m_product.m_part_number),
        field(joined(details, "; ")),
        field(e.m_note)};
    out += joined(cells, ";") + k_line_end;
  }
  return out;
}

}  // namespace hokuva
