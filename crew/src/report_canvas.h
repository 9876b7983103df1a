#pragma once
// Drawing helpers of the show report: one cairo context on a PDF surface,
// text laid out by pango in one font family, pages numbered "page N of M".
#include <cairo.h>

#include <string>
#include <vector>

#include "hokuva/crew/crew_plan.h"
#include "hokuva/crew/firing_plan.h"
#include "hokuva/crew/safety_plan.h"

namespace hokuva {

// A4 landscape, in PDF points.
constexpr double k_page_width = 842;
constexpr double k_page_height = 595;
constexpr double k_margin = 40;
// The smallest lettering anywhere in the report: readable on a site at night.
constexpr double k_small_text = 8;
// Tables fill the page down to here; the page number sits below.
constexpr double k_page_bottom = k_page_height - k_margin - 8;

enum class align_t { left, centre, right };

struct report_canvas_t {
  cairo_t* m_cr = nullptr;
  // The page being drawn (1, 2, ...) and how many the report has; 0 while
  // the pages are being counted.
  int m_page = 1;
  int m_pages = 0;
  std::string m_footer;

  // Draws text with its top-left (or top-centre, top-right) at x, y, wrapped
  // at `width` when it is positive (to at most `lines` lines, the last one
  // ellipsized, when lines > 0); returns the height it took.
  double text(double x, double y, const std::string& text, double size, bool bold = false,
              double width = -1, align_t align = align_t::left, int lines = 0);
  // One line cut with an ellipsis at `width`: a table cell.
  double cell(double x, double y, const std::string& text, double size, double width, bool bold = false,
              align_t align = align_t::left);
  double text_width(const std::string& text, double size, bool bold = false);
  void colour(double r, double g, double b) { cairo_set_source_rgb(m_cr, r, g, b); }
  // Draws a page's heading.
  void heading(const std::string& title);
  // Numbers the page and starts the next one.
  void finish_page();
};

// One cue of the script, all its shots together, for the cue sheet.
struct cue_row_t {
  int m_number = 0;  // 1, 2, ... in order of effect time
  int m_line = 0;
  double m_effect_time = 0;
  double m_ignition = 0;
  std::string m_positions;
  std::string m_effect;
  double m_calibre_mm = 0;
  std::string m_colour;
  int m_shots = 0;
  int m_devices = 0;
  std::string m_note;
};

// Where the stars and debris of one shot come down, on the ground.
struct fallout_zone_t {
  crew_point_t m_centre;
  double m_radius_m = 0;
  double m_calibre_mm = 0;
};

// Everything the pages draw from.
struct report_data_t {
  const crew_plan_t& m_plan;
  std::vector<firing_event_t> m_events;
  std::vector<firing_error_t> m_errors;
  std::vector<std::vector<crew_module_t>> m_modules;
  std::vector<safety_breach_t> m_breaches;
  std::vector<fallout_zone_t> m_fallout;
  // The distance rule in words, for the site map.
  std::string m_rule_text;
  std::vector<cue_row_t> m_cue_rows;
  // The cue sheet's number of each entry of m_plan.m_cues.
  std::vector<int> m_cue_number;
};

// Fills m_cue_rows (the script's cues in order of their effect time) and
// m_cue_number from the plan and the events.
void number_cues(report_data_t& data);
// What the crew loads: "part number  name" of a product, else the effect.
std::string product_text(const crew_cue_t& cue);
// The cue's colour names, "red, white"; empty when the effect keeps its own.
std::string colour_text(const crew_cue_t& cue);
// "10° to 90°" (tilt from vertical, compass direction) or "vertical".
std::string angle_text(double angle_deg, double azimuth_deg);
// Each shell's fallout zone: its burst point (tilted from the mortar, drifted
// by the wind) and the burst's radius; ground items have none.
std::vector<fallout_zone_t> fallout_zones(const crew_plan_t& plan);
// Fills m_breaches, m_fallout and m_rule_text: every safety answer the
// pages draw, from one place.
void answer_safety(report_data_t& data);

void draw_title_page(report_canvas_t& canvas, const report_data_t& data);
void draw_cue_sheet(report_canvas_t& canvas, const report_data_t& data);
void draw_loading_pages(report_canvas_t& canvas, const report_data_t& data);
void draw_rack_pages(report_canvas_t& canvas, const report_data_t& data);
void draw_inventory_pages(report_canvas_t& canvas, const report_data_t& data);
void draw_timeline_page(report_canvas_t& canvas, const report_data_t& data);
void draw_safety_page(report_canvas_t& canvas, const report_data_t& data);
void draw_warning_pages(report_canvas_t& canvas, const report_data_t& data);

// "m:ss.cc" of show time.
std::string clock_text(double seconds);
// "100 mm (3.9 in)", "-" for items without a calibre.
std::string calibre_text(double calibre_mm);
// "100 mm", "ground" for items without a calibre.
std::string calibre_short(double calibre_mm);
// A fill colour per calibre, the same on every chart; light tints for cells
// that carry text.
void calibre_colour(report_canvas_t& canvas, double calibre_mm);
void calibre_tint(report_canvas_t& canvas, double calibre_mm);
// Swatches of the calibres given, with their names, in one row from x, y;
// returns the height taken.
double draw_calibre_legend(report_canvas_t& canvas, double x, double y, const std::vector<double>& calibres);

}  // namespace hokuva
