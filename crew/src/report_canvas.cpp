/*
 * Report text goes onto a cairo context through short-lived pango layouts: make_layout builds one,
 * and show_layout or text_width releases it, so no layout outlives the call that made it. The page
 * frame uses the same text calls: heading draws the top, and finish_page writes the footer, emits
 * the page and moves the number on, so a page's body is drawn between the two. Colour and line
 * width live in the cairo context and carry over from call to call, so drawing code sets them
 * before it draws.
 */
#include "report_canvas.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

namespace hokuva {

namespace {
// The caller owns the returned layout and must release it once. The absolute size keeps `size` in
// page units; a plain point size would be scaled by the font map's resolution.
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

// Takes over the layout's reference. With a positive width pango aligns the lines inside the box;
// without one there is no box, so the start is shifted by the measured width: right-aligned at x
// 802, text 40 wide starts at 762.
double show_layout(cairo_t* cr, PangoLayout* layout, double x, double y, double width, align_t align) {
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  double left = x;
  if (width > 0 && align != align_t::left)
    pango_layout_set_alignment(layout, align == align_t::centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
  if (width <= 0 && align == align_t::centre) left -= w / 2.0 / PANGO_SCALE;
  if (width <= 0 && align == align_t::right) left -= double(w) / PANGO_SCALE;
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_new_path(cr);
  return double(h) / PANGO_SCALE;
}
}  // namespace

double report_canvas_t::text(double x, double y, const std::string& text, double size, bool bold,
                             double width, align_t align, int lines) {
  PangoLayout* layout = make_layout(m_cr, text, size, bold);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Pango heeds a height limit only when an ellipsize mode is set, so the two calls below belong
    // together. Without a positive width `lines` has no effect.
    if (lines > 0) {
      // A negative height counts lines; the last one shown ends in an ellipsis.
      pango_layout_set_height(layout, -lines);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  }
  return show_layout(m_cr, layout, x, y, width, align);
}

// The width must be positive here: pango cuts the text against it, and show_layout aligns inside
// it.
double report_canvas_t::cell(double x, double y, const std::string& text, double size, double width, bool bold,
                             align_t align) {
  PangoLayout* layout = make_layout(m_cr, text, size, bold);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  return show_layout(m_cr, layout, x, y, width, align);
}

double report_canvas_t::text_width(const std::string& text, double size, bool bold) {
  PangoLayout* layout = make_layout(m_cr, text, size, bold);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  g_object_unref(layout);
  return double(w) / PANGO_SCALE;
}

void report_canvas_t::heading(const std::string& title) {
  colour(0, 0, 0);
  cell(k_margin, k_margin - 16, title, 16, k_page_width - 2 * k_margin, true);
  cairo_set_line_width(m_cr, 0.8);
  cairo_move_to(m_cr, k_margin, k_margin + 6);
  cairo_line_to(m_cr, k_page_width - k_margin, k_margin + 6);
  cairo_stroke(m_cr);
}

void report_canvas_t::finish_page() {
  colour(0.3, 0.3, 0.3);
  const double y = k_page_height - k_margin + 6;
  const std::string number = "page " + std::to_string(m_page) + " of " + std::to_string(m_pages);
  // Measured before the footer is drawn, so that a long footer is cut short of the page number
  // instead of running into it.
  const double number_width = text_width(number, k_small_text) + 4;
  cell(k_margin, y, m_footer, k_small_text, k_page_width - 2 * k_margin - number_width - 20);
  text(k_page_width - k_margin, y, number, k_small_text, false, -1, align_t::right);
  cairo_show_page(m_cr);
  ++m_page;
}

std::string clock_text(double seconds) {
  // Rounded once, as a whole number, so that carries work: 59.999 s becomes 6000 hundredths and
  // prints 1:00.00, not 0:60.00. The sign is printed apart, so -2.5 gives -0:02.50.
  const long long hundredths = std::llround(std::fabs(seconds) * 100);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%02lld", seconds < 0 ? "-" : "", hundredths / 6000,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

// draw_calibre_legend compares with the "-" returned here, so the two must change together.
std::string calibre_text(double calibre_mm) {
  if (calibre_mm <= 0) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%g mm (%.1f in)", calibre_mm, calibre_mm / 25.4);
  return text;
}

std::string calibre_short(double calibre_mm) {
  if (calibre_mm <= 0) return "ground";
  char text[32];
  std::snprintf(text, sizeof text, "%g mm", calibre_mm);
  return text;
}

namespace {
struct rgb_t {
  double r, g, b;
};
rgb_t calibre_rgb(double calibre_mm) {
  // One colour per common calibre, told apart on paper and on a screen.
  static const struct {
    double m_up_to;
    rgb_t m_rgb;
  } bins[] = {{0, {0.45, 0.65, 0.35}},    {30, {0.95, 0.8, 0.2}},    {50, {0.9, 0.65, 0.15}},
              {65, {0.95, 0.55, 0.45}},   {75, {0.95, 0.45, 0.15}},  {100, {0.25, 0.45, 0.85}},
              {125, {0.15, 0.65, 0.65}},  {150, {0.55, 0.25, 0.65}}, {175, {0.8, 0.3, 0.6}},
              {200, {0.6, 0.25, 0.25}}};
  // The first bin whose limit reaches the calibre wins, so the limits must stay in ascending
  // order: 76 lands in the 100 bin, 0 in the first one, and anything above 200 gets the grey
  // below.
  for (const auto& bin : bins)
    if (calibre_mm <= bin.m_up_to) return bin.m_rgb;
  return {0.35, 0.35, 0.35};
}
}  // namespace

void calibre_colour(report_canvas_t& canvas, double calibre_mm) {
  const rgb_t c = calibre_rgb(calibre_mm);
  canvas.colour(c.r, c.g, c.b);
}

void calibre_tint(report_canvas_t& canvas, double calibre_mm) {
  const rgb_t c = calibre_rgb(calibre_mm);
  // Maps each channel from 0..1 to 0.6..1, so 0.25 becomes 0.7 and dark text stays readable on it.
  canvas.colour(0.6 + 0.4 * c.r, 0.6 + 0.4 * c.g, 0.6 + 0.4 * c.b);
}

double draw_calibre_legend(report_canvas_t& canvas, double x, double y, const std::vector<double>& calibres) {
  canvas.colour(0, 0, 0);
  canvas.text(x, y, "Colour code:", 9, true);
  x += canvas.text_width("Colour code:", 9, true) + 8;
  for (double c : calibres) {
    calibre_colour(canvas, c);
    cairo_rectangle(canvas.m_cr, x, y + 1, 14, 10);
    cairo_fill(canvas.m_cr);
    canvas.colour(0, 0, 0);
    const std::string name = calibre_text(c) == "-" ? "ground items" : calibre_text(c);
    canvas.text(x + 18, y, name, 9);
    // A name 60 wide moves x on by 92. The row does not wrap, hence the fixed height returned.
    x += 18 + canvas.text_width(name, 9) + 14;
  }
  return 16;
}

}  // namespace hokuva
