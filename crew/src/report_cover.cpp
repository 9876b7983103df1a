// The cover: what the show is, its counts, the signatures.
#include <algorithm>
#include <cstdio>
#include <set>

#include "hokuva/crew/timecode.h"
#include "report_canvas.h"

namespace hokuva {

namespace {

// Sums over the plan's entries, not the cue rows; the total is the same, as number_cues adds each
// entry's shots to exactly one row.
int shot_count(const crew_plan_t& plan) {
  int shots = 0;
  for (const crew_cue_t& cue : plan.m_cues) shots += cue.m_shots;
  return shots;
}

// Three equal columns 254 wide, at x 40, 294 and 548. The lowest writing line lies at y + 61,
// within the 68 that draw_title_page reserves.
void signature_block(report_canvas_t& canvas, double y) {
  const char* roles[] = {"Designer", "Crew chief", "Permit officer"};
  const double width = (k_page_width - 2 * k_margin) / 3;
  cairo_set_line_width(canvas.m_cr, 0.6);
  for (int i = 0; i < 3; ++i) {
    const double x = k_margin + i * width;
    canvas.colour(0, 0, 0);
    canvas.text(x, y, roles[i], 10, true);
    const char* lines[] = {"Name", "Signature", "Date"};
    for (int l = 0; l < 3; ++l) {
      const double line_y = y + 16 + l * 17;
      canvas.text(x, line_y, lines[l], 9);
      cairo_move_to(canvas.m_cr, x + 58, line_y + 11);
      cairo_line_to(canvas.m_cr, x + width - 20, line_y + 11);
      cairo_stroke(canvas.m_cr);
    }
  }
}

}  // namespace

// number_cues must have run before this for the cue count, and answer_safety for the breaches.
// Each block adds its height to y, so a longer title pushes the rest down.
void draw_title_page(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  const crew_show_t& show = plan.m_show;
  canvas.colour(0, 0, 0);
  double y = 50;
  // A title of any length stays on the page: three lines at most.
  y += canvas.text(k_margin, y, show.m_title.empty() ? "Untitled show" : show.m_title, 26, true,
                   k_page_width - 2 * k_margin, align_t::centre, 3);
  y += 4;
  y += canvas.text(k_page_width / 2, y, "Show report", 14, false, -1, align_t::centre) + 18;

  int devices = 0;
  // A set, so that a module listed at several positions counts once. The pin count is part of the
  // key: number 3 with 32 pins and number 3 with 16 pins count as two.
  std::set<std::pair<int, int>> modules;
  for (const firing_event_t& e : data.m_events) devices += e.m_quantity;
  for (const auto& position : data.m_modules)
    for (const crew_module_t& m : position) modules.insert({m.m_number, m.m_pins});

  int nominal = 30;
  bool drop = false;
  // Only `drop` is used afterwards, for the wording of the rate.
  timecode_rate(show.m_fps, nominal, drop);
  char rate[96];
  // Show time 0 comes after the lead-in: a start hour of 1 and a lead-in of 10 s put it at 3610 s
  // of timecode.
  std::snprintf(rate, sizeof rate, "%g fps%s, lead-in %g s, show time 0 at %s", show.m_fps,
                drop ? " drop frame" : "", show.m_lead_in_s,
                timecode_label(show.m_start_hour * 3600.0 + show.m_lead_in_s, show.m_fps).c_str());
  // Only the site, date and designer can be empty here; the other values have a fallback or are
  // formatted numbers. An empty one gets a line to write on.
  const std::pair<std::string, std::string> rows[] = {
      {"Site", show.m_venue},
      {"Date", show.m_date},
      {"Designer", show.m_designer},
      {"Duration", clock_text(show.m_duration_s)},
      {"Music", show.m_music_path.empty() ? "none" : show.m_music_path},
      {"Timecode", show.m_timecode_locked ? rate : "none (started by hand)"},
      {"Cues", std::to_string(data.m_cue_rows.size())},
      {"Shots", std::to_string(shot_count(plan))},
      {"Firing events (pins)", std::to_string(data.m_events.size())},
      {"Devices", std::to_string(devices)},
      {"Positions", std::to_string(plan.m_positions.size())},
      {"Modules", std::to_string(modules.size())},
      {"Safety breaches", std::to_string(data.m_breaches.size())},
      {"Warnings and errors", std::to_string(plan.m_warnings.size() + data.m_errors.size())},
  };
  cairo_set_line_width(canvas.m_cr, 0.5);
  for (const auto& [name, value] : rows) {
    canvas.colour(0, 0, 0);
    // Names end 10 left of the page centre and values start 10 right of it; a long value is cut at
    // the right margin.
    canvas.text(k_page_width / 2 - 10, y, name, 10.5, true, -1, align_t::right);
    canvas.cell(k_page_width / 2 + 10, y, value, 10.5, k_page_width / 2 - k_margin - 10);
    if (value.empty()) {
      // A line to fill in by hand.
      canvas.colour(0.5, 0.5, 0.5);
      cairo_move_to(canvas.m_cr, k_page_width / 2 + 10, y + 12);
      cairo_line_to(canvas.m_cr, k_page_width / 2 + 250, y + 12);
      cairo_stroke(canvas.m_cr);
    }
    y += 16;
  }
  // Sits at the foot of the page, at 479, unless the table reaches further down; then it follows
  // 10 below the table.
  signature_block(canvas, std::max(y + 10, k_page_bottom - 68));
  canvas.finish_page();
}

}  // namespace hokuva
