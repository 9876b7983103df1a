/*
 * Lists the planned events as tab-separated rows under two # lines and a row of column names.
 * Events are first gathered into rows keyed by rail, pin and written time, and their hazard
 * classes collect bits on the way. The text is put together only after that, because the
 * #HazardGroups line has to name each class that got a bit.
 */
#include <map>
#include <tuple>

#include "csv_text.h"
#include "hokuva/crew/firing_script.h"
#include "script_writers.h"

namespace hokuva {

namespace {

constexpr const char* k_line_end = "\r\n";
constexpr const char* k_columns[] = {"Time",   "Rail",       "Pin",         "HazardGroup", "Position",
                                     "Effect", "PartNumber", "Description", "Colours",     "Note"};

// The module of an event is written as its rail. m_fields holds the six text cells in the order of
// k_columns from Position on, so the two must change together.
struct row_t {
  std::string m_time;
  int m_rail = 0, m_pin = 0;
  unsigned m_hazard = 0;
  std::vector<std::string> m_fields;  // position to note
};

}  // namespace

std::string firelinx_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events) {
  const double resolution = plan.m_show.m_resolution_s;
  // One bit per hazard class, in order of first use.
  std::vector<std::string> classes;
  // Example: the third class met gets 1 << 2 = 4, and an event without a class gets 0.
  const auto bit_of = [&](const std::string& hazard) -> unsigned {
    if (hazard.empty()) return 0;
    for (size_t i = 0; i < classes.size(); ++i)
      if (classes[i] == hazard) return 1u << i;
    if (classes.size() == 31) return 0;  // more classes than bits: left unflagged
    classes.push_back(hazard);
    return 1u << (classes.size() - 1);
  };
  // One row per rail, pin and written time; events that share one are joined.
  std::vector<row_t> rows;
  std::map<std::tuple<int, int, std::string>, size_t> row_of;
  for (const firing_event_t& e : events) {
    const std::string time = resolution_text(e.m_ignition, resolution);
    const unsigned hazard = bit_of(e.m_product.m_hazard_class);
    const std::vector<std::string> fields{e.m_position,
                                          e.m_product.m_name.empty() ? e.m_effect : e.m_product.m_name,
                                          e.m_product.m_part_number,
                                          firing_description(e),
                                          joined(e.m_colours, " "),
                                          e.m_note};
    // The key holds the time as text, so at a resolution of 0.01 s ignitions at 1.002 and 1.004
    // both become 1.00 and share a row. The map keeps an index because rows may move as it grows.
    const auto [at, fresh] = row_of.try_emplace({e.m_module, e.m_pin, time}, rows.size());
    if (fresh) {
      rows.push_back({time, e.m_module, e.m_pin, hazard, fields});
      continue;
    }
    row_t& row = rows[at->second];
    // Classes 1 and 4 on one row give 5.
    row.m_hazard |= hazard;
    // Differing texts are strung together, as in "Red + Blue"; an empty one adds nothing.
    for (size_t i = 0; i < fields.size(); ++i)
      if (!fields[i].empty() && fields[i] != row.m_fields[i])
        row.m_fields[i].append(row.m_fields[i].empty() ? "" : " + ").append(fields[i]);
  }

  std::string out = std::string("#Version\t1") + k_line_end + "#HazardGroups";
  for (size_t i = 0; i < classes.size(); ++i)
    out.append("\t").append(std::to_string(1u << i)).append("=").append(one_line(classes[i]));
  out += k_line_end;
  std::vector<std::string> names(std::begin(k_columns), std::end(k_columns));
  out += joined(names, "\t") + k_line_end;
  for (const row_t& row : rows) {
    std::vector<std::string> cells{row.m_time, std::to_string(row.m_rail), std::to_string(row.m_pin),
                                   std::to_string(row.m_hazard)};
    for (const std::string& field : row.m_fields) cells.push_back(one_line(field));
    out += joined(cells, "\t") + k_line_end;
  }
  return out;
}

}  // namespace hokuva
