#pragma once
// Drawing helpers of the show report: one cairo context on a PDF surface,
// text laid out by pango in one font family.
#include <cairo.h>

#include <string>
#include <vector>

#include "hokuva/crew_plan.h"
#include "hokuva/firing_plan.h"
#include "hokuva/safety_plan.h"

namespace hokuva {

// A4 landscape, in PDF points.
constexpr double k_page_width = 842;
constexpr double k_page_height = 595;
constexpr double k_margin = 40;

enum class align_t { left, centre, right };

struct report_canvas_t {
  cairo_t* m_cr = nullptr;

  // Draws text with its top-left (or top-centre, top-right) at x, y, wrapped
  // at `width` when it is positive; returns the height it took.
  double text(double x, double y, const std::string& text, double size, bool bold = false,
              double width = -1, align_t align = align_t::left);
  double text_width(const std::string& text, double size, bool bold = false);
  void colour(double r, double g, double b) { cairo_set_source_rgb(m_cr, r, g, b); }
  // Ends the page and starts the next one with a heading.
  void heading(const std::string& title);
  void finish_page() { cairo_show_page(m_cr); }
};

// Everything the pages draw from.
struct report_data_t {
  const crew_plan_t& m_plan;
  std::vector<firing_event_t> m_events;
  std::vector<firing_error_t> m_errors;
  std::vector<std::vector<crew_module_t>> m_modules;
  std::vector<safety_breach_t> m_breaches;
};

void draw_title_page(report_canvas_t& canvas, const report_data_t& data);
void draw_product_pages(report_canvas_t& canvas, const report_data_t& data);
void draw_rack_pages(report_canvas_t& canvas, const report_data_t& data);
void draw_timeline_page(report_canvas_t& canvas, const report_data_t& data);
void draw_safety_page(report_canvas_t& canvas, const report_data_t& data);
void draw_warning_pages(report_canvas_t& canvas, const report_data_t& data);

// "m:ss.cc" of show time.
std::string clock_text(double seconds);
// A fill colour per calibre, the same on every chart.
void calibre_colour(report_canvas_t& canvas, double calibre_mm);

}  // namespace hokuva
