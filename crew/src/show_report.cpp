/*
 * Writes the show report as a PDF. The firing plan, safety answers and cue numbers are worked out
 * first, then the same drawing runs twice: once into a stream that drops its bytes, to count the
 * pages, and once into the output file. Cairo hands over its bytes through the two small
 * callbacks. The result replaces the file at the path only if both drawing and commit succeed.
 */
#include "hokuva/crew/show_report.h"

#include <cairo-pdf.h>

#include "libutils/error.h"
#include "libutils/output_file.h"
#include "report_canvas.h"

namespace hokuva {

namespace {

// A failed write becomes an error status that stays with the surface, where write_show_report
// finds it after the drawing.
cairo_status_t write_to_file(void* file, const unsigned char* data, unsigned int length) {
  return static_cast<libutils::output_file_t*>(file)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                           : CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

// Every page in order; returns how many were drawn.
int draw_report(cairo_surface_t* surface, const report_data_t& data, int pages) {
  const crew_show_t& show = data.m_plan.m_show;
  report_canvas_t canvas;
  canvas.m_cr = cairo_create(surface);
  canvas.m_pages = pages;
  canvas.m_footer = show.m_title.empty() ? "Untitled show" : show.m_title;
  // Empty parts are left out together with their comma.
  for (const std::string* part : {&show.m_venue, &show.m_date})
    if (!part->empty()) canvas.m_footer += ", " + *part;
  // The order of these calls is the order of the pages. Both passes have to draw the same pages,
  // or the total in the footer would be wrong.
  draw_title_page(canvas, data);
  draw_cue_sheet(canvas, data);
  draw_loading_pages(canvas, data);
  draw_rack_pages(canvas, data);
  draw_inventory_pages(canvas, data);
  draw_timeline_page(canvas, data);
  draw_safety_page(canvas, data);
  draw_warning_pages(canvas, data);
  cairo_destroy(canvas.m_cr);
  // The page number already stands one past the last finished page.
  return canvas.m_page - 1;
}

}  // namespace

bool write_show_report(const crew_plan_t& plan, const std::string& path) {
  report_data_t data{plan, {}, {}, position_modules(plan), {}, {}, {}, {}, {}};
  // These three calls come before the first draw_report, because the pages read the events,
  // breaches and cue numbers.
  plan_firing(plan, data.m_events, data.m_errors);
  answer_safety(data);
  number_cues(data);

  // "page N of M" needs M first: the pages are drawn once to count them.
  cairo_surface_t* counting = cairo_pdf_surface_create_for_stream(discard, nullptr, k_page_width, k_page_height);
  const int pages = draw_report(counting, data, 0);
  cairo_surface_destroy(counting);

  libutils::output_file_t file;
  if (!file.open(path)) {
    libutils::report("%s: the report cannot be written: %s", path.c_str(), file.reason().c_str());
    return false;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_to_file, &file, k_page_width, k_page_height);
  // Cairo returns a surface in an error state, not null, so it still has to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    libutils::report("%s: the report cannot be written", path.c_str());
    cairo_surface_destroy(surface);
    return false;
  }
  // A fixed date instead of the time of writing: equal plans, equal files.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, plan.m_show.m_title.c_str());
  draw_report(surface, data, pages);
  // Finishing sends the rest of the PDF through write_to_file, so the status is read after it and
  // the file must still be open.
  cairo_surface_finish(surface);
  const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // The old report stays until the new one is whole on the disk.
  if (drawn && file.commit()) return true;
  // Reached when either the drawing or the commit failed; a reason is added if the file has one.
  libutils::report("%s: the report could not be written%s%s", path.c_str(), file.reason().empty() ? "" : ": ",
                   file.reason().c_str());
  file.discard();
  return false;
}

}  // namespace hokuva
