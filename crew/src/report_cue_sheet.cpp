// The cue sheet: one row per cue of the script, in order of effect time,
// its shots counted in the row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "report_canvas.h"

namespace hokuva {

// Works in three steps: group the plan's entries into rows, sort the rows by effect time, then
// number them and write both results into data. Pages that show cue numbers need this to have run
// first. The old results are cleared, so it can run again.
void number_cues(report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  // A chase split into one entry per shot is one cue: entries of one script
  // cue share a row, every other entry has a row of its own.
  std::map<int, size_t> row_of_script_cue;
  // The row index of each plan entry, in the order rows were made. It links events and entries to
  // rows until the final numbers are known.
  std::vector<size_t> row_of(plan.m_cues.size());
  std::vector<cue_row_t> rows;
  for (size_t i = 0; i < plan.m_cues.size(); ++i) {
    const crew_cue_t& cue = plan.m_cues[i];
    // A negative m_cue belongs to no script cue, so such an entry is never looked up or merged.
    auto found = cue.m_cue >= 0 ? row_of_script_cue.find(cue.m_cue) : row_of_script_cue.end();
    if (found == row_of_script_cue.end()) {
      // The first entry of a cue supplies its line, effect, colour, calibre and note; later
      // entries only change the times, shots, positions and devices.
      cue_row_t row;
      row.m_line = cue.m_line;
      row.m_effect_time = cue.m_effect_time;
      row.m_ignition = cue.m_effect_time - cue.m_prefire;
      row.m_effect = product_text(cue);
      row.m_colour = colour_text(cue);
      row.m_calibre_mm = cue.m_calibre_mm;
      row.m_note = cue.m_note;
      if (cue.m_cue >= 0) row_of_script_cue[cue.m_cue] = rows.size();
      row_of[i] = rows.size();
      rows.push_back(row);
    } else {
      row_of[i] = found->second;
    }
    cue_row_t& row = rows[row_of[i]];
    row.m_effect_time = std::min(row.m_effect_time, cue.m_effect_time);
    // The two minimums are taken separately and may come from different entries: effects at 10 and
    // 10.5 with prefires of 3 and 4 give an effect time of 10 and an ignition of 6.5.
    row.m_ignition = std::min(row.m_ignition, cue.m_effect_time - cue.m_prefire);
    row.m_shots += cue.m_shots;
    // Commas are put round both the list and the name, so that only whole names match: "A1" is
    // still added to a list that holds "A10".
    for (const std::string& name : cue.m_positions)
      if (("," + row.m_positions + ",").find("," + name + ",") == std::string::npos)
        row.m_positions += (row.m_positions.empty() ? "" : ",") + name;
  }
  for (const firing_event_t& e : data.m_events) rows[row_of[e.m_cue]].m_devices += e.m_quantity;
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so cues with the same effect time keep the plan's order and their numbers do not vary
  // between runs.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return rows[a].m_effect_time < rows[b].m_effect_time;
  });
  std::vector<int> number_of_row(rows.size());
  data.m_cue_rows.clear();
  for (size_t n = 0; n < order.size(); ++n) {
    // Turns the sort order round: if row 2 comes first, number_of_row[2] is 1.
    number_of_row[order[n]] = static_cast<int>(n + 1);
    data.m_cue_rows.push_back(rows[order[n]]);
    data.m_cue_rows.back().m_number = static_cast<int>(n + 1);
  }
  data.m_cue_number.clear();
  for (size_t i = 0; i < plan.m_cues.size(); ++i) data.m_cue_number.push_back(number_of_row[row_of[i]]);
}

// A product name without a part number is not used; the effect is shown instead.
std::string product_text(const crew_cue_t& cue) {
  const crew_product_t& p = cue.m_product;
  if (p.m_part_number.empty()) return cue.m_effect;
  return p.m_part_number + "  " + (p.m_name.empty() ? cue.m_effect : p.m_name);
}

std::string colour_text(const crew_cue_t& cue) {
  std::string text;
  for (const std::string& c : cue.m_colours) text += (text.empty() ? "" : ", ") + c;
  return text;
}

std::string angle_text(double angle_deg, double azimuth_deg) {
  if (std::fabs(angle_deg) < 0.05) return "vertical";
  char text[48];
  // Pango takes UTF-8, and the two escaped bytes are its degree sign. The direction is padded to
  // three digits, so 5 prints as 005.
  std::snprintf(text, sizeof text, "%.0f\xc2\xb0 to %03.0f\xc2\xb0", angle_deg, azimuth_deg);
  return text;
}

void draw_cue_sheet(report_canvas_t& canvas, const report_data_t& data) {
  struct column_t {
    const char* m_name;
    double m_width;
  };
  // The widths add up to 762, the page width between the margins. The cells array below must keep
  // the same order.
  const column_t columns[] = {{"Cue", 34},      {"Effect at", 60}, {"Fire at", 60}, {"Position", 86},
                              {"Product or effect", 168},  {"Calibre", 58},   {"Colour", 96},  {"Shots", 40},
                              {"Notes", 160}};
  const double row = 14;
  size_t i = 0;
  // A do loop, so that a show without cues still gets one page. `i` runs on across pages.
  do {
    canvas.heading(i == 0 ? "Cue sheet" : "Cue sheet (continued)");
    double y = k_margin + 14;
    double x = k_margin;
    canvas.colour(0, 0, 0);
    for (const column_t& c : columns) {
      canvas.cell(x, y, c.m_name, 9, c.m_width - 4, true);
      x += c.m_width;
    }
    y += row + 2;
    // Rows start at y 70 and are 14 high, so 34 fit above the page bottom at 547.
    for (; i < data.m_cue_rows.size() && y + row < k_page_bottom; ++i, y += row) {
      const cue_row_t& r = data.m_cue_rows[i];
      if (i % 2 == 0) {
        canvas.colour(0.93, 0.93, 0.93);
        cairo_rectangle(canvas.m_cr, k_margin, y - 1, k_page_width - 2 * k_margin, row);
        cairo_fill(canvas.m_cr);
      }
      canvas.colour(0, 0, 0);
      const std::string cells[] = {std::to_string(r.m_number), clock_text(r.m_effect_time), clock_text(r.m_ignition),
                                   r.m_positions, r.m_effect, calibre_short(r.m_calibre_mm), r.m_colour,
                                   std::to_string(r.m_shots), r.m_note};
      x = k_margin;
      for (size_t c = 0; c < std::size(columns); ++c) {
        canvas.cell(x, y, cells[c], 9, columns[c].m_width - 4);
        x += columns[c].m_width;
      }
    }
    if (data.m_cue_rows.empty()) canvas.text(k_margin, y, "No cues.", 10);
    canvas.finish_page();
  } while (i < data.m_cue_rows.size());
}

}  // namespace hokuva
