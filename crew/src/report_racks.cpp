// Rack charts: at each position, one rack per calibre, a cell per pin with
// its address, cue, effect, calibre, colour and time, tinted by calibre.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "report_canvas.h"

namespace hokuva {

namespace {
// Row count, cell width and the index of a pin in its rack all follow from this number.
constexpr int k_cells_per_row = 10;
constexpr double k_cell_height = 62;
constexpr double k_cell_gap = 3;
}  // namespace

// Goes through positions in plan order and, within one, calibres in ascending order. The variable
// y is the top of the next free space and is shared with new_page. An event whose position name is
// not in the plan appears on no chart.
void draw_rack_pages(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  cairo_t* cr = canvas.m_cr;
  // Ten cells have nine gaps between them, so one gap is added to the usable width before dividing
  // and taken off again after.
  const double cell_width = (k_page_width - 2 * k_margin + k_cell_gap) / k_cells_per_row - k_cell_gap;
  std::set<double> all_calibres;
  for (const firing_event_t& e : data.m_events) all_calibres.insert(e.m_calibre_mm);
  const std::vector<double> legend(all_calibres.begin(), all_calibres.end());

  // The same value means that no page is open, so new_page and the last line skip finish_page. A
  // last row can leave y up to 11 points below k_page_bottom (gap 3, then 8), so the bottom margin
  // must be larger than that.
  double y = k_page_height;  // forces a first page
  auto new_page = [&] {
    if (y < k_page_height) canvas.finish_page();
    canvas.heading("Rack charts");
    y = k_margin + 14;
    y += draw_calibre_legend(canvas, k_margin, y, legend) + 6;
  };
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    std::map<double, std::vector<const firing_event_t*>> racks;
    // The racks hold pointers into data.m_events, so that vector must not change while they are in
    // use.
    for (const firing_event_t& e : data.m_events)
      if (e.m_position == position.m_name) racks[e.m_calibre_mm].push_back(&e);
    for (auto& [calibre, pins] : racks) {
      // Pins go in module order, then pin order; the stable sort keeps events with the same
      // address in their plan order.
      std::stable_sort(pins.begin(), pins.end(), [](const firing_event_t* a, const firing_event_t* b) {
        return a->m_module != b->m_module ? a->m_module < b->m_module : a->m_pin < b->m_pin;
      });
      // Rounds up: 23 pins give (23 + 9) / 10 = 3 rows, the last with 3 cells.
      const size_t rows = (pins.size() + k_cells_per_row - 1) / k_cells_per_row;
      // A rack starts on a page with room for its title and a row of cells.
      if (y + 20 + k_cell_height > k_page_bottom) new_page();
      char title[160];
      std::snprintf(title, sizeof title, "Position %s: %s rack, %zu %s", position.m_name.c_str(),
                    calibre > 0 ? calibre_text(calibre).c_str() : "ground items", pins.size(),
                    calibre > 0 ? (pins.size() == 1 ? "mortar" : "mortars") : (pins.size() == 1 ? "item" : "items"));
      canvas.colour(0, 0, 0);
      y += canvas.cell(k_margin, y, title, 10, k_page_width - 2 * k_margin, true) + 4;
      for (size_t r = 0; r < rows; ++r) {
        // Tested before each row, so a row's cells stay together on one page.
        if (y + k_cell_height > k_page_bottom) {
          new_page();
          canvas.colour(0, 0, 0);
          y += canvas.cell(k_margin, y, std::string(title) + " (continued)", 10, k_page_width - 2 * k_margin, true) + 4;
        }
        for (size_t c = 0; c < k_cells_per_row && r * k_cells_per_row + c < pins.size(); ++c) {
          const firing_event_t& e = *pins[r * k_cells_per_row + c];
          // Cue numbers count from 1 and rows from 0, so a number of 0 would index outside the
          // rows.
          const cue_row_t& cue = data.m_cue_rows[data.m_cue_number[e.m_cue] - 1];
          const double x = k_margin + c * (cell_width + k_cell_gap);
          calibre_tint(canvas, e.m_calibre_mm);
          cairo_rectangle(cr, x, y, cell_width, k_cell_height);
          cairo_fill(cr);
          calibre_colour(canvas, e.m_calibre_mm);
          cairo_rectangle(cr, x, y, 4, k_cell_height);
          cairo_fill(cr);
          // The outline comes after the tint and the 4-point strip, which would otherwise cover
          // its inner half.
          canvas.colour(0.3, 0.3, 0.3);
          cairo_set_line_width(cr, 0.5);
          cairo_rectangle(cr, x, y, cell_width, k_cell_height);
          cairo_stroke(cr);
          // Text starts 6 points in, clear of the strip, and ends 2 points before the right edge.
          const double left = x + 6, width = cell_width - 8;
          canvas.colour(0, 0, 0);
          char address[32];
          std::snprintf(address, sizeof address, "M%d P%d", e.m_module, e.m_pin);
          canvas.cell(left, y + 2, address, k_small_text, width, true);
          canvas.cell(left, y + 14, product_text(data.m_plan.m_cues[e.m_cue]), k_small_text, width);
          canvas.cell(left, y + 26, calibre_short(e.m_calibre_mm), k_small_text, width);
          canvas.cell(left, y + 38, colour_text(data.m_plan.m_cues[e.m_cue]), k_small_text, width);
          canvas.cell(left, y + 50, clock_text(e.m_ignition), k_small_text, width * 0.55);
          canvas.cell(left + width * 0.55, y + 50, "cue " + std::to_string(cue.m_number), k_small_text, width * 0.45,
                      false, align_t::right);
        }
        y += k_cell_height + k_cell_gap;
      }
      y += 8;
    }
  }
  if (y < k_page_height) canvas.finish_page();
}

}  // namespace hokuva
