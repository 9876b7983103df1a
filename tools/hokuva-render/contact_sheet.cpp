/*
 * Lays out a grid of equal cells and paints labelled pictures into one cairo image held in memory.
 * sheet_layout() fixes the geometry once, the constructor makes a surface of that size, and
 * place() fills one cell at pixel positions worked out from the same layout. write() turns the
 * whole surface into packed RGB for the PNG writer, so it belongs after the last place().
 */
#include "contact_sheet.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hokuva_media/png_writer.h"
#include "temp_file.h"

namespace hokuva_render {

sheet_layout_t sheet_layout(int cells, int cell_width, int cell_height) {
  sheet_layout_t l;
  l.cell_width = cell_width;
  l.cell_height = cell_height;
  l.pad = std::max(2, cell_width / 48);
  l.label_height = std::max(12, cell_height / 7);
  // Columns such that the sheet is about as wide against its height as a cell.
  const double tall = static_cast<double>(cell_height + l.label_height) / cell_height;
  // Padding aside, the sheet has a cell's shape when columns squared equals cells * tall. Twenty
  // 320x240 cells with labels of 34 give sqrt(20 * 274 / 240) = 4.78, so 5 columns and 4 rows. The
  // clamp keeps a single cell from getting 2 columns, and zero cells from a division by 0 below.
  l.columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(cells * tall))), 1, std::max(1, cells));
  l.rows = (cells + l.columns - 1) / l.columns;
  l.width = l.columns * (cell_width + 2 * l.pad);
  l.height = l.rows * (cell_height + l.label_height + 2 * l.pad);
  return l;
}

contact_sheet_t::contact_sheet_t(const sheet_layout_t& layout) : m_layout(layout) {
  // RGB24 keeps each pixel in 32 bits, which place() and write() rely on when they address pixels
  // as uint32.
  m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
  cairo_t* cr = cairo_create(m_surface);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
  cairo_paint(cr);
  cairo_destroy(cr);
}

contact_sheet_t::~contact_sheet_t() { cairo_surface_destroy(m_surface); }

// Cells fill row by row: with 5 columns, a pitch of 332 x 286 and a pad of 6, index 7 starts at
// left 670, top 292. The index must lie within the grid, and rgba must hold cell_width *
// cell_height * 4 bytes.
void contact_sheet_t::place(int index, const std::vector<unsigned char>& rgba, const std::string& label) {
  const sheet_layout_t& l = m_layout;
  const int left = index % l.columns * (l.cell_width + 2 * l.pad) + l.pad;
  const int top = index / l.columns * (l.cell_height + l.label_height + 2 * l.pad) + l.pad;
  // Cairo has to finish pending drawing before its pixels are touched directly, and to be told by
  // mark_dirty before it draws again.
  cairo_surface_flush(m_surface);
  unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  for (int y = 0; y < l.cell_height; ++y) {
    const unsigned char* src = rgba.data() + static_cast<std::size_t>(l.cell_height - 1 - y) * l.cell_width * 4;
    // The stride counts bytes, so it is applied before the cast; left counts pixels, so it is
    // added after.
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(top + y) * stride) + left;
    for (int x = 0; x < l.cell_width; ++x, src += 4)
      dst[x] = std::uint32_t{0xff000000} | std::uint32_t{src[0]} << 16 | std::uint32_t{src[1]} << 8 | src[2];
  }
  cairo_surface_mark_dirty(m_surface);

  cairo_t* cr = cairo_create(m_surface);
  PangoLayout* text = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "DejaVu Sans");
  pango_font_description_set_absolute_size(font, l.label_height * 0.62 * PANGO_SCALE);
  pango_layout_set_font_description(text, font);
  pango_font_description_free(font);
  pango_layout_set_text(text, label.c_str(), -1);
  pango_layout_set_width(text, l.cell_width * PANGO_SCALE);
  pango_layout_set_alignment(text, PANGO_ALIGN_CENTER);
  // Ellipsizing and centring both work against the layout width set above.
  pango_layout_set_ellipsize(text, PANGO_ELLIPSIZE_END);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(text, &w, &h);
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.9);
  cairo_move_to(cr, left, top + l.cell_height + (l.label_height - h) / 2.0);
  pango_cairo_show_layout(cr, text);
  g_object_unref(text);
  cairo_destroy(cr);
}

bool contact_sheet_t::write(const std::string& path, std::string& reason) const {
  const sheet_layout_t& l = m_layout;
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  const std::size_t row = static_cast<std::size_t>(l.width) * 3;
  std::vector<unsigned char> rgb(row * l.height);
  for (int y = 0; y < l.height; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    unsigned char* dst = rgb.data() + y * row;
    for (int x = 0; x < l.width; ++x, dst += 3) {
      dst[0] = static_cast<unsigned char>(src[x] >> 16);
      dst[1] = static_cast<unsigned char>(src[x] >> 8);
      dst[2] = static_cast<unsigned char>(src[x]);
    }
  }
  return hokuva_media::write_png(path, rgb.data(), l.width, l.height, row, reason);
}

}  // namespace hokuva_render
