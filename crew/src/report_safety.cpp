#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "report_canvas.h"

namespace hokuva {

void draw_safety_page(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  cairo_t* cr = canvas.m_cr;
  canvas.heading("Safety plan");

  // Calibres fired from each position, for its circles.
  std::vector<std::set<double>> calibres(plan.m_positions.size());
  for (const crew_cue_t& cue : plan.m_cues)
    for (const std::string& name : cue.m_positions)
      for (size_t p = 0; p < plan.m_positions.size(); ++p)
        if (plan.m_positions[p].m_name == name) calibres[p].insert(cue.m_calibre_mm);

  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  auto grow = [&](double x, double y, double r) {
    x0 = std::min(x0, x - r), x1 = std::max(x1, x + r);
    y0 = std::min(y0, y - r), y1 = std::max(y1, y + r);
  };
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    double r = 0;
    for (double c : calibres[p]) r = std::max(r, safety_radius_m(plan.m_site, c));
    grow(plan.m_positions[p].m_at.m_x, plan.m_positions[p].m_at.m_y, r);
  }
  for (const crew_point_t& q : plan.m_site.m_audience_line) grow(q.m_x, q.m_y, 0);
  // Where tilted shells come down, and the fallout around it.
  struct fallout_t {
    crew_point_t m_from, m_at;
    double m_radius;
  };
  std::vector<fallout_t> fallout;
  for (const crew_cue_t& cue : plan.m_cues)
    for (const crew_position_t& position : plan.m_positions)
      if (cue.m_burst && cue.m_angle_deg != 0 && !cue.m_positions.empty() && cue.m_positions[0] == position.m_name) {
        fallout.push_back({position.m_at, *cue.m_burst, fallout_radius_m(cue.m_calibre_mm)});
        grow(cue.m_burst->m_x, cue.m_burst->m_y, fallout.back().m_radius);
      }
  if (x0 > x1) x0 = -10, x1 = 10, y0 = -10, y1 = 10;

  // The map: metres to points, y up the page, the same scale both ways.
  const double map_left = k_margin, map_top = k_margin + 20, map_size = k_page_height - map_top - k_margin;
  const double scale = map_size / std::max({x1 - x0, y1 - y0, 1.0});
  auto px = [&](double x) { return map_left + (x - x0) * scale; };
  auto py = [&](double y) { return map_top + map_size - (y - y0) * scale; };
  canvas.colour(0.6, 0.6, 0.6);
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, map_left, map_top, map_size, map_size);
  cairo_stroke(cr);

  const double dashes[] = {4, 3};
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    for (double c : calibres[p]) {
      const double r = safety_radius_m(plan.m_site, c);
      // A circle that reaches the audience is drawn solid and red.
      const bool breached = std::any_of(data.m_breaches.begin(), data.m_breaches.end(), [&](const safety_breach_t& b) {
        return b.m_rule == safety_rule_t::distance && b.m_position == position.m_name && b.m_calibre_mm == c;
      });
      if (breached) {
        canvas.colour(0.85, 0.1, 0.1);
        cairo_set_line_width(cr, 1.6);
      } else {
        calibre_colour(canvas, c);
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, 0.8);
      }
      cairo_arc(cr, px(position.m_at.m_x), py(position.m_at.m_y), r * scale, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    }
    canvas.colour(0, 0, 0);
    cairo_rectangle(cr, px(position.m_at.m_x) - 2.5, py(position.m_at.m_y) - 2.5, 5, 5);
    cairo_fill(cr);
    canvas.text(px(position.m_at.m_x) + 4, py(position.m_at.m_y) + 2, position.m_name, 7);
  }
  const audience_shape_t audience = audience_of(plan.m_site);
  for (const fallout_t& f : fallout) {
    const ground_point_t from{f.m_from.m_x, f.m_from.m_y}, at{f.m_at.m_x, f.m_at.m_y};
    const double d = audience_distance(audience, at);
    if (reaches_audience(audience, from, at) || (d >= 0 && d < f.m_radius))
      canvas.colour(0.85, 0.1, 0.1);
    else
      canvas.colour(0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 0.6);
    // The shell's way over the ground, then where it comes down.
    cairo_move_to(cr, px(from.x), py(from.y));
    cairo_line_to(cr, px(at.x), py(at.y));
    cairo_stroke(cr);
    cairo_arc(cr, px(at.x), py(at.y), f.m_radius * scale, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
  const std::vector<crew_point_t>& line = plan.m_site.m_audience_line;
  if (!line.empty()) {
    canvas.colour(0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, px(line[0].m_x), py(line[0].m_y));
    for (const crew_point_t& q : line) cairo_line_to(cr, px(q.m_x), py(q.m_y));
    // An area is closed: its last point joins the first.
    if (plan.m_site.m_audience_is_area && line.size() > 2) cairo_close_path(cr);
    cairo_stroke(cr);
  }

  const double column = map_left + map_size + 20, width = k_page_width - k_margin - column;
  double y = map_top;
  canvas.colour(0, 0, 0);
  char text[256];
  std::snprintf(text, sizeof text, "Map %.0f m across. Red line: audience. Circles: safety radius "
                "per calibre, solid red where it reaches the audience (%.2f m per mm, %.2f m for ground items); "
                "grey: fallout under a tilted shell's burst (%.2f m per mm).",
                std::max(x1 - x0, y1 - y0), safety_metres_per_mm, ground_item_distance_m, fallout_metres_per_mm);
  y += canvas.text(column, y, text, 9, false, width) + 8;
  if (line.empty()) y += canvas.text(column, y, "No audience line given: nothing checked.", 9, true, width) + 8;
  y += canvas.text(column, y, data.m_breaches.empty() ? "Every cue keeps its distance."
                                                      : "Cues that break the audience's distance or fallout:",
                   10, true, width) + 4;
  for (const safety_breach_t& b : data.m_breaches) {
    if (y > k_page_height - k_margin - 12) {
      canvas.text(column, y, "(list goes on)", 9, false, width);
      break;
    }
    y += canvas.text(column, y, b.m_located, 9, false, width) + 2;
  }
  canvas.finish_page();
}

void draw_warning_pages(report_canvas_t& canvas, const report_data_t& data) {
  std::vector<std::string> lines;
  for (const crew_warning_t& w : data.m_plan.m_warnings)
    lines.push_back(located_message(w.m_file, w.m_line, w.m_column, true, w.m_text));
  for (const firing_error_t& e : data.m_errors) lines.push_back(e.m_located);
  size_t i = 0;
  do {
    canvas.heading("Warnings");
    double y = k_margin + 20;
    canvas.colour(0, 0, 0);
    if (lines.empty()) canvas.text(k_margin, y, "No warnings.", 10);
    for (; i < lines.size() && y < k_page_height - k_margin - 14; ++i)
      y += canvas.text(k_margin, y, lines[i], 10, false, k_page_width - 2 * k_margin) + 3;
    canvas.finish_page();
  } while (i < lines.size());
}

}  // namespace hokuva
