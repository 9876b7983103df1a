/*
 * Draws and measures text for the report pages, and holds the clock format and calibre colours
 * they share. Text goes through a short-lived pango layout, made by make_layout and released after
 * use. Heights and widths are returned in the canvas's own units, so pages can stack lines by
 * adding up what text returns.
 */
#include "report_canvas.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

namespace hokuva {

namespace {
// The caller owns the layout and must unref it. The font description can be freed here because the
// layout keeps its own copy.
PangoLayout* make_layout(cairo_t* cr, const std::string& text, double size, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "DejaVu Sans");
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}
}  // namespace

double report_canvas_t::text(double x, double y, const std::string& text, double size, bool bold,
                             double width, align_t align) {
  PangoLayout* layout = make_layout(m_cr, text, size, bold);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks between words, or inside a word that is too long for a line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  double left = x;
  // Only unwrapped text is shifted. Text 50 wide at x = 100 starts at 75 when centred and at 50
  // when aligned right.
  if (width <= 0 && align == align_t::centre) left -= w / 2.0 / PANGO_SCALE;
  if (width <= 0 && align == align_t::right) left -= double(w) / PANGO_SCALE;
  cairo_move_to(m_cr, left, y);
  pango_cairo_show_layout(m_cr, layout);
  g_object_unref(layout);
  // Drops the current point, or a following cairo_arc would be joined to the text by a line.
  cairo_new_path(m_cr);
  return double(h) / PANGO_SCALE;
}

double report_canvas_t::text_width(const std::string& text, double size, bool bold) {
  PangoLayout* layout = make_layout(m_cr, text, size, bold);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  g_object_unref(layout);
  return double(w) / PANGO_SCALE;
}

// Draws on the current page without ending the one before, so callers run finish_page first. The
// rule lies at y = 46, and pages start their content at 60.
void report_canvas_t::heading(const std::string& title) {
  colour(0, 0, 0);
  text(k_margin, k_margin - 16, title, 16, true);
  cairo_set_line_width(m_cr, 0.8);
  cairo_move_to(m_cr, k_margin, k_margin + 6);
  cairo_line_to(m_cr, k_page_width - k_margin, k_margin + 6);
  cairo_stroke(m_cr);
}

// 125.5 s gives 12550 hundredths and prints as "2:05.50". Minutes aren't folded into hours.
std::string clock_text(double seconds) {
  const long long hundredths = std::llround(std::fabs(seconds) * 100);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%02lld", seconds < 0 ? "-" : "", hundredths / 6000,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

// Each limit belongs to the band above it: 75 mm is already in the second band, 100 mm in the
// third.
void calibre_colour(report_canvas_t& canvas, double calibre_mm) {
  if (calibre_mm <= 0) return canvas.colour(0.45, 0.65, 0.35);
  if (calibre_mm < 75) return canvas.colour(0.95, 0.75, 0.25);
  if (calibre_mm < 100) return canvas.colour(0.95, 0.5, 0.2);
  if (calibre_mm < 150) return canvas.colour(0.25, 0.45, 0.85);
  canvas.colour(0.55, 0.2, 0.6);
}

}  // namespace hokuva
