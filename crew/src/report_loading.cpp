// The loaders' pages: one per position (continued when long), every pin to
// load in module and pin order, with a box to tick.
#include <algorithm>
#include <cstdio>

#include "report_canvas.h"

namespace hokuva {

// Each position starts on a new page. The pages need number_cues to have run, and m_modules must
// hold one entry per position in the plan's order, as both are indexed by `p`.
void draw_loading_pages(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  struct column_t {
    const char* m_name;
    double m_width;
  };
  const column_t columns[] = {{"Module", 50}, {"Pin", 34},     {"Cue", 34},   {"Fire at", 60}, {"Product or effect", 196},
                              {"Calibre", 58}, {"Colour", 110}, {"Angle", 86}, {"Qty", 34},     {"Loaded", 50}};
  const double row = 15;
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    // Pointers into data.m_events, which stays unchanged while the pages are drawn, so sorting
    // moves no events.
    std::vector<const firing_event_t*> pins;
    for (const firing_event_t& e : data.m_events)
      if (e.m_position == position.m_name) pins.push_back(&e);
    // Module first, then pin, the order in which a loader works along the hardware. Events on the
    // same pin keep their order.
    std::stable_sort(pins.begin(), pins.end(), [](const firing_event_t* a, const firing_event_t* b) {
      return a->m_module != b->m_module ? a->m_module < b->m_module : a->m_pin < b->m_pin;
    });
    std::string modules;
    for (const crew_module_t& m : data.m_modules[p])
      modules += (modules.empty() ? "" : ", ") + std::to_string(m.m_number) + " (" + std::to_string(m.m_pins) +
                 " pins)";
    int devices = 0;
    for (const firing_event_t* e : pins) devices += e->m_quantity;
    char summary[160];
    std::snprintf(summary, sizeof summary, "At (%.1f m, %.1f m). %zu pins to load, %d devices. Modules: ",
                  position.m_at.m_x, position.m_at.m_y, pins.size(), devices);

    size_t i = 0;
    // A do loop, so that a position without pins still gets a page saying so.
    do {
      canvas.heading("Loading: position " + position.m_name + (i == 0 ? "" : " (continued)"));
      double y = k_margin + 14;
      canvas.colour(0, 0, 0);
      // The summary takes one or two lines, and the table starts below whatever height it took.
      y += canvas.text(k_margin, y, summary + (modules.empty() ? "none" : modules), 9, false,
                       k_page_width - 2 * k_margin, align_t::left, 2) + 6;
      double x = k_margin;
      for (const column_t& c : columns) {
        canvas.cell(x, y, c.m_name, 9, c.m_width - 4, true);
        x += c.m_width;
      }
      y += row + 2;
      // Keeps 30 points free at the foot for the signature. Rows end above 517 at the latest, so
      // even 14 further down the signature line stays above the page bottom at 547.
      for (; i < pins.size() && y + row < k_page_bottom - 30; ++i, y += row) {
        const firing_event_t& e = *pins[i];
        if (i % 2 == 0) {
          canvas.colour(0.93, 0.93, 0.93);
          cairo_rectangle(canvas.m_cr, k_margin, y - 1, k_page_width - 2 * k_margin, row);
          cairo_fill(canvas.m_cr);
        }
        canvas.colour(0, 0, 0);
        // Cue numbers start at 1 and m_cue_rows is sorted by them, so cue 5 is row 4. The event's
        // own m_cue is an index into the plan's entries, not this number.
        const cue_row_t& cue = data.m_cue_rows[data.m_cue_number[e.m_cue] - 1];
        // In the order of the columns above; the last cell is empty because the tick box is drawn
        // there.
        const std::string cells[] = {std::to_string(e.m_module), std::to_string(e.m_pin), std::to_string(cue.m_number),
                                     clock_text(e.m_ignition), product_text(plan.m_cues[e.m_cue]),
                                     calibre_short(e.m_calibre_mm), colour_text(plan.m_cues[e.m_cue]),
                                     angle_text(e.m_angle_deg, e.m_azimuth_deg), std::to_string(e.m_quantity), ""};
        x = k_margin;
        for (size_t c = 0; c < std::size(columns); ++c) {
          canvas.cell(x, y, cells[c], 9, columns[c].m_width - 4);
          x += columns[c].m_width;
        }
        cairo_set_line_width(canvas.m_cr, 0.6);
        // `x` has moved past the last column, so its width is taken off again to place the box 14
        // inside it.
        cairo_rectangle(canvas.m_cr, x - columns[std::size(columns) - 1].m_width + 14, y + 1, 9, 9);
        cairo_stroke(canvas.m_cr);
      }
      if (pins.empty()) y += canvas.text(k_margin, y, "Nothing to load at this position.", 10);
      // True only on the position's last page, so a long list is signed once, at its end.
      if (i == pins.size()) {
        // The loaders sign for the position they loaded.
        y = std::max(y + 14, k_page_bottom - 24);
        canvas.colour(0, 0, 0);
        canvas.text(k_margin, y, "Loaded by (name, signature, time):", 9, true);
        cairo_set_line_width(canvas.m_cr, 0.6);
        cairo_move_to(canvas.m_cr, k_margin + 190, y + 11);
        cairo_line_to(canvas.m_cr, k_margin + 560, y + 11);
        cairo_stroke(canvas.m_cr);
      }
      canvas.finish_page();
    } while (i < pins.size());
  }
}

}  // namespace hokuva
