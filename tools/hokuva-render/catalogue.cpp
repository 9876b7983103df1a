#include "catalogue.h"

#include <cstdio>
#include <iostream>

#include "catalogue_cells.h"
#include "catalogue_framing.h"
#include "contact_sheet.h"
#include "frame_loop.h"
#include "libutils/error.h"
#include "temp_file.h"

namespace hokuva_render {

namespace {

int fail(const std::string& what, const std::string& reason) {
  libutils::report_line("hokuva-render: " + what + ": " + reason);
  return 1;
}

// One cell's picture, drawn in a context of its own.
bool draw_cell(const options_t& options, catalogue_cell_t& cell, std::vector<unsigned char>& rgba,
               std::string& reason) {
  plan_t plan;
  plan.kind = output_kind_t::still;
  plan.width = options.width;
  plan.height = options.height;
  plan.fps = s_catalogue_fps;
  plan.at = cell.at;
  hokuva::fixed_show_t show(cell.show);
  frame_loop_t loop(plan, show);
  if (!loop.prepare(options, reason)) return false;
  loop.draw(0);
  loop.read_async(rgba);
  if (!loop.drain(rgba)) {
    reason = "the picture of " + cell.effect + " was not read back";
    return false;
  }
  return true;
}

}  // namespace

int run_catalogue(const options_t& given) {
  options_t o = given;
  if (!o.look_given) o.look = "night";
  o.camera = hokuva::camera_preset_t::audience;
  o.eye.reset();
  o.target.reset();
  o.trails = false;
  const std::string out = written_path(o.catalogue);
  std::string reason;
  if (!can_write_beside(out, reason)) return fail(o.catalogue, reason);

  std::vector<catalogue_cell_t> cells;
  if (!make_catalogue_cells(cells, reason)) return fail("catalogue", reason);
  const sheet_layout_t layout = sheet_layout(static_cast<int>(cells.size()), o.width, o.height);
  contact_sheet_t sheet(layout);
  std::vector<unsigned char> rgba;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    options_t framed = o;
    frame_cell(cells[i], o.width, o.height, framed);
    if (!draw_cell(framed, cells[i], rgba, reason)) return fail("OpenGL", reason);
    sheet.place(static_cast<int>(i), rgba, cells[i].effect);
    if (!o.quiet) std::cerr << "\rhokuva-render: " << i + 1 << "/" << cells.size() << " effects" << std::flush;
  }
  if (!o.quiet) std::cerr << "\n";
  if (!sheet.write(out, reason)) return fail(o.catalogue, reason);
  if (!o.quiet)
    libutils::report_line("hokuva-render: " + o.catalogue + ": " + std::to_string(cells.size()) + " effects, " +
                          std::to_string(layout.width) + "x" + std::to_string(layout.height));
  return 0;
}

}  // namespace hokuva_render
