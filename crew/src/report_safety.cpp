/*
 * Draws a one-page site map with its legend and list of breaches, and then the pages of warnings.
 * The map first gathers its bounds in metres, then derives one scale and two mapping functions
 * that the later drawing shares. Breaches, fallout zones and the rule's words come ready in the
 * report data, so answer_safety has to run before the map is drawn. Later shapes cover earlier
 * ones: audience, fallout, safety circles, position marks.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "report_canvas.h"

namespace hokuva {

namespace {

// 1, 2 or 5 times a power of ten, about a quarter of `span`.
double scale_length(double span) {
  // For a span of 300 m the target is 75, the power of ten is 10, and 5 * 10 = 50 is the first
  // length that fits.
  const double target = span / 4;
  // The floor of 1 keeps the logarithm away from zero, so the power of ten is at least 1.
  double step = std::pow(10.0, std::floor(std::log10(std::max(target, 1.0))));
  for (double f : {5.0, 2.0, 1.0})
    if (f * step <= target) return f * step;
  // Reached for spans under 4 m, where even 1 m exceeds the target: the bar is then 1 m.
  return step;
}

// Uses the colour and line width the caller has set. The head is a filled triangle with its tip at
// (x1, y1) and two back corners 7 points away, 0.4 radians to either side of the shaft.
void arrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  const double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - 7 * std::cos(a - 0.4), y1 - 7 * std::sin(a - 0.4));
  cairo_line_to(cr, x1 - 7 * std::cos(a + 0.4), y1 - 7 * std::sin(a + 0.4));
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

void draw_safety_page(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  cairo_t* cr = canvas.m_cr;
  canvas.heading("Safety plan: site map");

  // Calibres fired from each position, for its circles.
  std::vector<std::set<double>> calibres(plan.m_positions.size());
  // A set per position, so a calibre fired by many cues gives one circle there. Names that match
  // no position are passed over.
  for (const crew_cue_t& cue : plan.m_cues)
    for (const std::string& name : cue.m_positions)
      for (size_t p = 0; p < plan.m_positions.size(); ++p)
        if (plan.m_positions[p].m_name == name) calibres[p].insert(cue.m_calibre_mm);

  // The bounds start inside out, so the first call of grow sets all four, and x0 > x1 afterwards
  // means that nothing was placed.
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  auto grow = [&](double x, double y, double r) {
    x0 = std::min(x0, x - r), x1 = std::max(x1, x + r);
    y0 = std::min(y0, y - r), y1 = std::max(y1, y + r);
  };
  // A position without cues has radius 0 but still widens the map to take in its mark.
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    double r = 0;
    for (double c : calibres[p]) r = std::max(r, safety_radius_m(plan.m_site, c));
    grow(plan.m_positions[p].m_at.m_x, plan.m_positions[p].m_at.m_y, r);
  }
  for (const crew_point_t& q : plan.m_site.m_audience_line) grow(q.m_x, q.m_y, 0);
  for (const fallout_zone_t& z : data.m_fallout) grow(z.m_centre.m_x, z.m_centre.m_y, z.m_radius_m);
  // With nothing to show, the map covers 20 m by 20 m around the origin, which keeps the scale
  // finite.
  if (x0 > x1) x0 = -10, x1 = 10, y0 = -10, y1 = 10;
  // Room around the drawing for the arrows and the scale.
  const double pad = 0.08 * std::max({x1 - x0, y1 - y0, 1.0});
  x0 -= pad, x1 += pad, y0 -= pad, y1 += pad;

  // The map: metres to points, north up the page, the same scale both ways.
  const double map_left = k_margin, map_top = k_margin + 14, map_size = k_page_bottom - map_top;
  // The longer side fills the square and the shorter one is centred: bounds of 100 m by 60 m leave
  // 20 m free at both ends of the short side.
  const double span = std::max({x1 - x0, y1 - y0, 1.0});
  const double scale = map_size / span;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  auto px = [&](double x) { return map_left + map_size / 2 + (x - cx) * scale; };
  // The sign is turned because page y grows downward while plan y grows to the north.
  auto py = [&](double y) { return map_top + map_size / 2 - (y - cy) * scale; };
  canvas.colour(0.6, 0.6, 0.6);
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, map_left, map_top, map_size, map_size);
  cairo_stroke(cr);
  // The clip keeps circles and names inside the frame. It needs the matching restore below, or the
  // wind, scale and text column would be clipped too.
  cairo_save(cr);
  cairo_rectangle(cr, map_left, map_top, map_size, map_size);
  cairo_clip(cr);

  const std::vector<crew_point_t>& line = plan.m_site.m_audience_line;
  // Fewer than three points enclose nothing, so such an audience is drawn, and named in the text,
  // as a line.
  const bool area = plan.m_site.m_audience_is_area && line.size() >= 3;
  if (!line.empty()) {
    cairo_move_to(cr, px(line[0].m_x), py(line[0].m_y));
    for (const crew_point_t& q : line) cairo_line_to(cr, px(q.m_x), py(q.m_y));
    if (area) {
      cairo_close_path(cr);
      canvas.colour(1.0, 0.86, 0.86);
      // Keeps the path, so the red outline below strokes the same shape.
      cairo_fill_preserve(cr);
    }
    canvas.colour(0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // Fallout zones under the circles, hatched grey.
  for (const fallout_zone_t& z : data.m_fallout) {
    cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, 0.18);
    cairo_arc(cr, px(z.m_centre.m_x), py(z.m_centre.m_y), z.m_radius_m * scale, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, 0.6);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
  }

  const double dashes[] = {4, 3};
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    for (double c : calibres[p]) {
      const double r = safety_radius_m(plan.m_site, c);
      // A circle that reaches the audience is drawn solid and red.
      const bool breached = std::any_of(data.m_breaches.begin(), data.m_breaches.end(), [&](const safety_breach_t& b) {
        // Comparing calibres with == works because both values are copies of the same cue's
        // m_calibre_mm. A fallout breach does not count here, so it leaves the circle dashed.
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
      // Back to solid lines: the dash pattern would otherwise carry over to the next circle, even
      // a breached one.
      cairo_set_dash(cr, nullptr, 0, 0);
    }
    canvas.colour(0, 0, 0);
    cairo_rectangle(cr, px(position.m_at.m_x) - 2.5, py(position.m_at.m_y) - 2.5, 5, 5);
    cairo_fill(cr);
    canvas.text(px(position.m_at.m_x) + 4, py(position.m_at.m_y) + 2, position.m_name, k_small_text, true);
  }
  cairo_restore(cr);

  // Scale bar (bottom left), north arrow (top right), wind (top left).
  canvas.colour(0, 0, 0);
  // Drawn at the map's own scale, so its length on the page matches the metres printed above it.
  const double bar = scale_length(span);
  const double bx = map_left + 12, by = map_top + map_size - 16;
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, bx + bar * scale, by);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  for (double x : {bx, bx + bar * scale}) {
    cairo_move_to(cr, x, by - 4);
    cairo_line_to(cr, x, by + 4);
    cairo_stroke(cr);
  }
  char text[256];
  std::snprintf(text, sizeof text, "%g m", bar);
  canvas.text(bx, by - 15, text, 9);
  const double nx = map_left + map_size - 22, ny = map_top + 14;
  cairo_set_line_width(cr, 1.5);
  arrow(cr, nx, ny + 34, nx, ny);
  canvas.text(nx, ny + 36, "N", 10, true, -1, align_t::centre);
  if (plan.m_site.m_has_wind) {
    const double speed = std::hypot(plan.m_site.m_wind.m_x, plan.m_site.m_wind.m_y);
    const double wx = map_left + 30, wy = map_top + 30;
    // Still air has no direction and would divide by zero, so the arrow is left out and the label
    // reads 0.0.
    if (speed > 0) {
      canvas.colour(0.1, 0.3, 0.7);
      cairo_set_line_width(cr, 1.5);
      // The wind is reduced to length 1 and drawn 16 points to both sides of the centre. Wind (3,
      // 4) has speed 5, so the tip lies 9.6 points right and 12.8 up.
      arrow(cr, wx - 16 * plan.m_site.m_wind.m_x / speed, wy + 16 * plan.m_site.m_wind.m_y / speed,
            wx + 16 * plan.m_site.m_wind.m_x / speed, wy - 16 * plan.m_site.m_wind.m_y / speed);
    }
    std::snprintf(text, sizeof text, "wind %.1f m/s", speed);
    canvas.text(wx - 20, wy + 20, text, 9);
  }

  const double column = map_left + map_size + 20, width = k_page_width - k_margin - column;
  double y = map_top;
  canvas.colour(0, 0, 0);
  std::snprintf(text, sizeof text, "Map %.0f m across, north up. Red: the audience %s. Circles: safety radius "
                "per calibre, solid red where it reaches the audience (%s). "
                "Grey discs: fallout zones under each shell's burst point, where its tilt carries it.",
                span, area ? "area" : "line", data.m_rule_text.c_str());
  y += canvas.text(column, y, text, 9, false, width) + 6;
  if (plan.m_site.m_has_wind) {
    // Passing x before y to atan2 measures the angle clockwise from north, and adding 360 lifts
    // negative angles. Wind (-5, 0) gives -90, printed as 270, the direction it blows toward.
    std::snprintf(text, sizeof text, "Wind: %.1f m/s (%.0f km/h) toward %03.0f\xc2\xb0.",
                  std::hypot(plan.m_site.m_wind.m_x, plan.m_site.m_wind.m_y),
                  3.6 * std::hypot(plan.m_site.m_wind.m_x, plan.m_site.m_wind.m_y),
                  std::fmod(std::atan2(plan.m_site.m_wind.m_x, plan.m_site.m_wind.m_y) * 180 / M_PI + 360, 360));
    y += canvas.text(column, y, text, 9, false, width) + 6;
  } else {
    y += canvas.text(column, y, "Wind: not given.", 9, false, width) + 6;
  }
  if (line.empty()) y += canvas.text(column, y, "No audience given: nothing checked.", 9, true, width) + 8;
  y += canvas.text(column, y, data.m_breaches.empty() ? "Every cue keeps its distance."
                                                      : "Cues that break the audience's distance or fallout:",
                   10, true, width) + 4;
  for (const safety_breach_t& b : data.m_breaches) {
    // The list has this one column and no further page, so a note stands for the breaches that are
    // left over.
    if (y > k_page_bottom - 12) {
      canvas.text(column, y, "(list goes on)", 9, false, width);
      break;
    }
    y += canvas.text(column, y, b.m_located, 9, false, width) + 2;
  }
  canvas.finish_page();
}

// Plan warnings come first and get their place prefixed here; firing errors follow with the text
// they already carry.
void draw_warning_pages(report_canvas_t& canvas, const report_data_t& data) {
  std::vector<std::string> lines;
  for (const crew_warning_t& w : data.m_plan.m_warnings)
    lines.push_back(located_message(w.m_file, w.m_line, w.m_column, true, w.m_text));
  for (const firing_error_t& e : data.m_errors) lines.push_back(e.m_located);
  size_t i = 0;
  // The body runs before the test, so a plan without warnings still gets its page saying so. The
  // index i lives outside the loop and carries on from page to page.
  do {
    canvas.heading("Warnings");
    double y = k_margin + 20;
    canvas.colour(0, 0, 0);
    if (lines.empty()) canvas.text(k_margin, y, "No warnings.", 10);
    for (; i < lines.size() && y < k_page_bottom - 14; ++i)
      y += canvas.text(k_margin, y, lines[i], 10, false, k_page_width - 2 * k_margin) + 3;
    canvas.finish_page();
  } while (i < lines.size());
}

}  // namespace hokuva
