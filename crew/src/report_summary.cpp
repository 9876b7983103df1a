/*
 * Draws the title page with the show's key figures, and the product list that adds up devices per
 * effect and calibre. Both work from the planned events, so shots that got no pin are missing from
 * the device counts, while the cue count comes from the plan itself. Each function ends its own
 * last page, so the next one can start drawing at once.
 */
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "hokuva/timecode.h"
#include "report_canvas.h"

namespace hokuva {

namespace {
// 75 mm reads "75 mm (3.0 in)"; zero or less has no size to show and gives "-".
std::string calibre_text(double calibre_mm) {
  if (calibre_mm <= 0) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%g mm (%.1f in)", calibre_mm, calibre_mm / 25.4);
  return text;
}
}  // namespace

void draw_title_page(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  const crew_show_t& show = plan.m_show;
  canvas.colour(0, 0, 0);
  double y = 150;
  // y grows by the height of the title, which moves the lines below it down.
  y += canvas.text(k_page_width / 2, y, show.m_title.empty() ? "Untitled show" : show.m_title, 32,
                   true, -1, align_t::centre);
  y += 10;
  y += canvas.text(k_page_width / 2, y, "Show report", 16, false, -1, align_t::centre) + 40;

  // An event counts with its quantity, so one pin that lights three devices adds 3 here but 1 to
  // the firing events.
  int devices = 0;
  // Modules are told apart by number and pin count together: module 4 with 32 pins listed at two
  // positions counts once, but with 16 pins at one of them it counts twice.
  std::set<std::pair<int, int>> modules;
  for (const firing_event_t& e : data.m_events) devices += e.m_quantity;
  for (const auto& position : data.m_modules)
    for (const crew_module_t& m : position) modules.insert({m.m_number, m.m_pins});

  int nominal = 30;
  bool drop = false;
  // Called for the drop flag; nominal is required by the call but not used afterwards.
  timecode_rate(show.m_fps, nominal, drop);
  char rate[96];
  std::snprintf(rate, sizeof rate, "%g fps%s, lead-in %g s, show time 0 at %s", show.m_fps,
                drop ? " drop frame" : "", show.m_lead_in_s,
                format_timecode(show.m_start_hour * 3600.0 + show.m_lead_in_s, show.m_fps).c_str());
  // The rate text appears only when the show is locked to timecode; otherwise the lead-in and
  // start time aren't shown.
  const std::pair<std::string, std::string> rows[] = {
      {"Duration", clock_text(show.m_duration_s)},
      {"Music", show.m_music_path.empty() ? "none" : show.m_music_path},
      {"Timecode", show.m_timecode_locked ? rate : "none (started by hand)"},
      {"Cues", std::to_string(plan.m_cues.size())},
      {"Firing events (pins)", std::to_string(data.m_events.size())},
      {"Devices", std::to_string(devices)},
      {"Positions", std::to_string(plan.m_positions.size())},
      {"Modules", std::to_string(modules.size())},
      {"Safety breaches", std::to_string(data.m_breaches.size())},
      {"Warnings and errors", std::to_string(plan.m_warnings.size() + data.m_errors.size())},
  };
  for (const auto& [name, value] : rows) {
    // Names end 10 points left of the page centre and values start 10 points right of it. Only the
    // value can wrap, at 340 points, so its height moves y on.
    canvas.text(k_page_width / 2 - 10, y, name, 12, true, -1, align_t::right);
    y += canvas.text(k_page_width / 2 + 10, y, value, 12, false, 340);
    y += 6;
  }
  canvas.finish_page();
}

void draw_product_pages(report_canvas_t& canvas, const report_data_t& data) {
  // Effect x calibre -> devices, in the order effects first appear.
  std::vector<std::tuple<std::string, double, int>> products;
  // A linear search keeps the order of first appearance, which a sorted map would lose. Calibres
  // must be exactly equal to be added together: 75 and 75.5 make two rows.
  for (const firing_event_t& e : data.m_events) {
    bool found = false;
    for (auto& [effect, calibre, count] : products)
      if (effect == e.m_effect && calibre == e.m_calibre_mm) {
        count += e.m_quantity;
        found = true;
      }
    if (!found) products.emplace_back(e.m_effect, e.m_calibre_mm, e.m_quantity);
  }
  const double row = 18;
  const double columns[] = {k_margin, k_margin + 340, k_margin + 540};
  // Carries over from page to page, while the column titles are drawn again on each. Without
  // products there is still one page with the titles alone.
  size_t i = 0;
  do {
    canvas.heading("Product list");
    double y = k_margin + 20;
    canvas.text(columns[0], y, "Effect", 11, true);
    canvas.text(columns[1], y, "Calibre", 11, true);
    canvas.text(columns[2], y, "Count", 11, true);
    y += row + 4;
    // Rows start at y = 82 and must end above 555, so a page holds 26 of them.
    for (; i < products.size() && y + row < k_page_height - k_margin; ++i, y += row) {
      const auto& [effect, calibre, count] = products[i];
      canvas.text(columns[0], y, effect, 10, false, 320);
      canvas.text(columns[1], y, calibre_text(calibre), 10);
      canvas.text(columns[2], y, std::to_string(count), 10);
    }
    canvas.finish_page();
  } while (i < products.size());
}

}  // namespace hokuva
