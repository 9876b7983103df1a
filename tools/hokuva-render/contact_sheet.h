// A contact sheet: pictures of one size in a grid, each with a label under
// it, drawn with cairo and pango and written as a PNG file.
#pragma once
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace hokuva_render {

struct sheet_layout_t {
  int cell_width = 0, cell_height = 0;
  int columns = 0, rows = 0;
  int pad = 0;           // around every cell
  int label_height = 0;  // the strip under each picture
  int width = 0, height = 0;
};

// A grid for `cells` pictures of cell_width x cell_height, as near to the
// pictures' own shape as whole rows allow.
sheet_layout_t sheet_layout(int cells, int cell_width, int cell_height);

class contact_sheet_t {
 public:
  explicit contact_sheet_t(const sheet_layout_t& layout);
  ~contact_sheet_t();
  contact_sheet_t(const contact_sheet_t&) = delete;
  contact_sheet_t& operator=(const contact_sheet_t&) = delete;

  // Puts picture `index` (row by row, four bytes a pixel as OpenGL reads
  // them: bottom row first) in its cell, with `label` centred under it.
  void place(int index, const std::vector<unsigned char>& rgba, const std::string& label);
  // Writes the sheet to `path` beside it first, then renamed onto it.
  bool write(const std::string& path, std::string& reason) const;

 private:
  sheet_layout_t m_layout;
  cairo_surface_t* m_surface = nullptr;
};

}  // namespace hokuva_render
