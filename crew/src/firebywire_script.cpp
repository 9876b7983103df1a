#include <map>

#include "csv_text.h"
#include "hokuva/crew/firing_script.h"
#include "script_writers.h"

namespace hokuva {

namespace {

constexpr const char* k_line_end = "\r\n";

// A position's channel of each of its modules' pins: counted on through
// its modules in their order.
std::map<std::pair<std::string, int>, int> first_channels(const crew_plan_t& plan) {
  std::map<std::pair<std::string, int>, int> first;
  const std::vector<std::vector<crew_module_t>> modules = position_modules(plan);
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    int channel = 1;
    for (const crew_module_t& m : modules[p]) {
      first[{plan.m_positions[p].m_name, m.m_number}] = channel;
      channel += m.m_pins;
    }
  }
  return first;
}

}  // namespace

std::string firebywire_script_text(const crew_plan_t& plan, const std::vector<firing_event_t>& events) {
  const double resolution = plan.m_show.m_resolution_s;
  const auto first = first_channels(plan);
  std::map<std::string, size_t> column;  // position name to its pair
  std::string out = "Row,Effect Time,Event Time";
  for (const crew_position_t& p : plan.m_positions) {
    column[p.m_name] = column.size();
    const std::string name = ascii_only(p.m_name);
    out.append(",").append(csv_field(name + " Effect")).append(",").append(csv_field(name + " Channel"));
  }
  out += k_line_end;
  // One row per moment: the events of one ignition and effect time, one per
  // position; a position not fired then keeps its pair's two cells empty.
  std::vector<std::string> pairs;
  std::string event_time, effect_time;
  int row = 0;
  const auto flush = [&] {
    if (pairs.empty()) return;
    out.append(std::to_string(++row)).append(",").append(effect_time).append(",").append(event_time);
    for (const std::string& pair : pairs) out.append(",").append(pair.empty() ? std::string(",") : pair);
    out += k_line_end;
    pairs.clear();
  };
  for (const firing_event_t& e : events) {
    const std::string ignition = resolution_text(e.m_ignition, resolution);
    const std::string effect = resolution_text(e.m_effect_time, resolution);
    const auto position = column.find(e.m_position);
    const auto module = first.find({e.m_position, e.m_module});
    if (position == column.end() || module == first.end()) continue;  // refused by plan_firing
    const size_t at = position->second;
    if (pairs.empty() || ignition != event_time || effect != effect_time || !pairs[at].empty()) {
      flush();
      pairs.assign(plan.m_positions.size(), std::string());
      event_time = ignition;
      effect_time = effect;
    }
    const int channel = module->second + e.m_pin - 1;
    pairs[at] = csv_field(ascii_only(firing_description(e))).append(",").append(std::to_string(channel));
  }
  flush();
  return out;
}

}  // namespace hokuva
