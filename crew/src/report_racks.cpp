/*
 * Draws a chart of pins for each position, row by row, with the firing event loaded on each. For a
 * position the events are first indexed by module and pin, then its height is worked out to decide
 * on a page break, and then the cells are drawn. The running y carries on from one position to the
 * next, so several small ones can share a page.
 */
#include <cstdio>
#include <algorithm>
#include <map>

#include "report_canvas.h"

namespace hokuva {

namespace {
constexpr int k_cells_per_row = 18;
constexpr double k_label_width = 70;
constexpr double k_cell_height = 44;
}  // namespace

void draw_rack_pages(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  // (842 - 80 - 70) / 18 gives cells about 38.4 points wide.
  const double cell_width = (k_page_width - 2 * k_margin - k_label_width) / k_cells_per_row;
  cairo_t* cr = canvas.m_cr;
  double y = k_page_height;  // forces a first page
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    // Indexed like m_positions, so data.m_modules must hold one entry per position in the same
    // order.
    const std::vector<crew_module_t>& modules = data.m_modules[p];
    // Points into data.m_events, which stays unchanged while drawing. If two events share a pin,
    // the later one in the list is shown.
    std::map<std::pair<int, int>, const firing_event_t*> loaded;
    for (const firing_event_t& e : data.m_events)
      if (e.m_position == position.m_name) loaded[{e.m_module, e.m_pin}] = &e;

    int rows = 0;
    // Rounded up per module, as a module starts on a new row: 32 pins take (32 + 17) / 18 = 2
    // rows.
    for (const crew_module_t& m : modules) rows += (m.m_pins + k_cells_per_row - 1) / k_cells_per_row;
    // 24 points for the title line and 48 per row, so two rows need 120.
    const double needed = 24 + rows * (k_cell_height + 4);
    // The second test is false at the top of a page, where a new page would give no more room.
    if (y + needed > k_page_height - k_margin && y > k_margin + 20) {
      if (y < k_page_height) canvas.finish_page();
      canvas.heading("Rack charts");
      y = k_margin + 20;
    }
    canvas.colour(0, 0, 0);
    char where[96];
    std::snprintf(where, sizeof where, "  at (%.1f m, %.1f m), %zu pins loaded", position.m_at.m_x,
                  position.m_at.m_y, loaded.size());
    y += canvas.text(k_margin, y, "Position " + position.m_name + where, 12, true) + 4;

    for (const crew_module_t& module : modules) {
      // For 32 pins the rows start at pins 1 and 19.
      for (int first = 1; first <= module.m_pins; first += k_cells_per_row) {
        canvas.colour(0, 0, 0);
        canvas.text(k_margin, y + 14, std::string("Module ").append(std::to_string(module.m_number)), 9, true);
        for (int pin = first; pin < first + k_cells_per_row && pin <= module.m_pins; ++pin) {
          const double x = k_margin + k_label_width + (pin - first) * cell_width;
          auto it = loaded.find({module.m_number, pin});
          // The fill comes before the outline and the text, which it would otherwise cover.
          if (it != loaded.end()) {
            calibre_colour(canvas, it->second->m_calibre_mm);
            cairo_rectangle(cr, x, y, cell_width - 2, k_cell_height);
            cairo_fill(cr);
          }
          canvas.colour(0.3, 0.3, 0.3);
          cairo_set_line_width(cr, 0.5);
          cairo_rectangle(cr, x, y, cell_width - 2, k_cell_height);
          cairo_stroke(cr);
          canvas.text(x + 2, y + 1, std::to_string(pin), 5.5);
          if (it == loaded.end()) continue;
          const firing_event_t& e = *it->second;
          canvas.colour(0, 0, 0);
          canvas.text(x + cell_width - 4, y + 1, std::string("#").append(std::to_string(e.m_number)), 5.5, true, -1,
                      align_t::right);
          canvas.text(x + 2, y + 9, e.m_effect, 6, false, cell_width - 5);
          canvas.text(x + 2, y + k_cell_height - 9, clock_text(e.m_effect_time), 5.5);
        }
        y += k_cell_height + 4;
      }
    }
    y += 10;
  }
  // Without positions y still has its starting value, and no page is put out.
  if (y < k_page_height) canvas.finish_page();
}

}  // namespace hokuva
