/*
 * Draws the timeline page: the music's level on top, one lane per position with its events, and a
 * time axis at the bottom. A single linear mapping from show time to page x serves all three, so
 * bars, dots and ticks line up. The lanes share the height left between the music and the axis.
 */
#include <algorithm>
#include <cmath>

#include "report_canvas.h"

namespace hokuva {

namespace {
// Picks the first step that cuts the span into at most 12 parts. For 200 s, 15 gives 13.3 parts
// and 30 gives 6.7, so it is 30. For 20000 s the list runs out and the step becomes 2 * 1200 =
// 2400.
double tick_step(double span) {
  for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
    if (span / step <= 12) return step;
  // Whole multiples of 20 minutes past them: still a dozen ticks, however long.
  return std::max(1200.0, std::ceil(span / 12 / 1200) * 1200);
}
}  // namespace

void draw_timeline_page(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  cairo_t* cr = canvas.m_cr;
  canvas.heading("Timeline");
  double end = plan.m_show.m_duration_s;
  // Goes below zero when an event ignites before show time 0, so the left edge is not necessarily
  // 0:00.
  double start = 0;
  for (const firing_event_t& e : data.m_events) {
    end = std::max(end, e.m_effect_time);
    start = std::min(start, e.m_ignition);
  }
  // Keeps the divisor in x_of above zero for an empty show.
  if (end <= start) end = start + 1;
  const double left = k_margin + 70, right = k_page_width - k_margin;
  auto x_of = [&](double t) { return left + (t - start) / (end - start) * (right - left); };

  double y = k_margin + 24;
  // The music's level: one vertical bar per bucket, from its minimum to its maximum.
  const size_t buckets = std::min(plan.m_wave_min.size(), plan.m_wave_max.size());
  if (buckets > 0 && plan.m_show.m_duration_s > 0) {
    const double mid = y + 40, half = 36;
    canvas.colour(0, 0, 0);
    canvas.text(k_margin, mid - 6, "Music", 9, true);
    canvas.colour(0.35, 0.45, 0.7);
    cairo_set_line_width(cr, std::max(0.3, (right - left) / buckets * 0.9));
    for (size_t i = 0; i < buckets; ++i) {
      // The middle of the bucket: with 100 buckets over 200 s, the first bar stands at 1 s.
      const double t = (i + 0.5) * plan.m_show.m_duration_s / buckets;
      const double lo = std::clamp<double>(plan.m_wave_min[i], -1, 1);
      const double hi = std::clamp<double>(plan.m_wave_max[i], -1, 1);
      cairo_move_to(cr, x_of(t), mid - hi * half);
      // The extra 0.01 gives a bar some length when minimum and maximum are equal; a zero-length
      // line would leave no mark.
      cairo_line_to(cr, x_of(t), mid - lo * half + 0.01);
    }
    cairo_stroke(cr);
    y += 90;
  }

  // At least one, because the lane height is divided by it.
  const size_t lanes = std::max<size_t>(plan.m_positions.size(), 1);
  const double axis = k_page_bottom - 26;
  const double lane = std::min(36.0, (axis - y) / lanes);
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const double top = y + p * lane, mid = top + lane / 2;
    canvas.colour(p % 2 ? 0.97 : 0.92, p % 2 ? 0.97 : 0.92, p % 2 ? 0.97 : 0.92);
    cairo_rectangle(cr, left, top, right - left, lane);
    cairo_fill(cr);
    canvas.colour(0, 0, 0);
    canvas.text(k_margin, mid - 6, plan.m_positions[p].m_name, 9, true);
    for (const firing_event_t& e : data.m_events) {
      if (e.m_position != plan.m_positions[p].m_name) continue;
      // The lift from ignition to effect, then the effect itself.
      canvas.colour(0.5, 0.5, 0.5);
      cairo_set_line_width(cr, 0.6);
      cairo_move_to(cr, x_of(e.m_ignition), mid);
      cairo_line_to(cr, x_of(e.m_effect_time), mid);
      cairo_stroke(cr);
      calibre_colour(canvas, e.m_calibre_mm);
      // The dot shrinks with the lane: radius 4 from a height of 12 up, 2 at a height of 6.
      cairo_arc(cr, x_of(e.m_effect_time), mid, std::min(4.0, lane / 3), 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }

  canvas.colour(0, 0, 0);
  cairo_set_line_width(cr, 0.8);
  cairo_move_to(cr, left, axis);
  cairo_line_to(cr, right, axis);
  cairo_stroke(cr);
  const double step = tick_step(end - start);
  // At most a few dozen ticks, whatever times the plan holds.
  int ticks = 0;
  // Starts at the first multiple of the step inside the span: a start of -12 with step 10 gives
  // -10. The 1e-9 keeps a tick that falls on the end despite rounding in the sum.
  for (double t = std::ceil(start / step) * step; t <= end + 1e-9 && ticks < 64; t += step, ++ticks) {
    cairo_move_to(cr, x_of(t), axis);
    cairo_line_to(cr, x_of(t), axis + 4);
    cairo_stroke(cr);
    canvas.text(x_of(t), axis + 6, clock_text(t), 8, false, -1, align_t::centre);
  }
  canvas.text(left, axis + 18, "show time (m:ss); dots: effect times, lines: from ignition", 8);
  canvas.finish_page();
}

}  // namespace hokuva
