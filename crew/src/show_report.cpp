/*
 * Writes the plan as a PDF report. The modules, breaches, firing events and errors are gathered in
 * one report_data_t first; then the page functions draw on a shared canvas, and their call order
 * is the page order.
 */
#include "hokuva/show_report.h"

#include <cairo-pdf.h>

#include "libutils/error.h"
#include "report_canvas.h"

namespace hokuva {

bool write_show_report(const crew_plan_t& plan, const std::string& path) {
  report_data_t data{plan, {}, {}, position_modules(plan), safety_breaches(plan)};
  // Has to run before the pages are drawn, since it fills the events and errors they read.
  plan_firing(plan, data.m_events, data.m_errors);

  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), k_page_width, k_page_height);
  // On failure cairo returns a surface in an error state, not null, so its status is tested and it
  // is still destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    libutils::report("%s: the report cannot be written", path.c_str());
    cairo_surface_destroy(surface);
    return false;
  }
  // A fixed date instead of the time of writing: equal plans, equal files.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, plan.m_show.m_title.c_str());
  report_canvas_t canvas{cairo_create(surface)};
  draw_title_page(canvas, data);
  draw_product_pages(canvas, data);
  draw_rack_pages(canvas, data);
  draw_timeline_page(canvas, data);
  draw_safety_page(canvas, data);
  draw_warning_pages(canvas, data);
  cairo_destroy(canvas.m_cr);
  cairo_surface_finish(surface);
  // Finishing writes out what is pending, so only now does the status cover late write errors; it
  // must be read before the surface is destroyed.
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) libutils::report("%s: the report could not be written", path.c_str());
  return ok;
}

}  // namespace hokuva
