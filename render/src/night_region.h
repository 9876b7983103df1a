#pragma once
// Where a frame of the night look has light: a grid of 32-pixel cells that
// the stars' sprites may touch. The tone map widens it by how far the glow
// spreads light and runs only inside it; outside it would have computed
// nothing but sky, which it keeps ready (night_tonemap_t).
#include <cstddef>
#include <vector>

#include "hokuva/render/look.h"
#include "night_settings.h"
#include "night_sky.h"

namespace hokuva {

// Pixels [x0, x1) x [y0, y1), bottom row 0.
struct pixel_rect_t {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const pixel_rect_t&) const = default;
};

class night_region_t {
 public:
  static constexpr int s_cell = 32;

  // An empty region over a w x h picture.
  void reset(int w, int h);
  void mark_all();
  void mark_cell(int col, int row);
  // Marks the cells of pixels [x0, x1] x [y0, y1], clipped to the picture.
  void mark_box(float x0, float y0, float x1, float y1) { mark(x0, y0, x1, y1); }
  int columns() const { return m_cols; }
  int rows() const { return m_rows; }
  // Marks every cell a sprite of these stars may light (they are drawn as
  // night_sprites_t draws them); stars whose light is nothing mark none.
  void mark_stars(const primitive_t* points, const motion_t* motion, std::size_t count, const frame_input_t& frame,
                  const night_settings_t& settings);
  // Marks every cell where these rays see the ground (the sky shader's
  // test, on the cell's corners: the ground is a half plane of the screen).
  void mark_ground(const night_sky_rays_t& rays);
  // Adds the cells of another region of the same picture.
  void add(const night_region_t& other);
  // The cells this region leaves out.
  night_region_t complement() const;
  // The region with cells more cells on every side.
  night_region_t widened(int cells) const;

  bool empty() const;
  bool whole() const;
  // The share of the cells marked, 0 to 1.
  double share() const;
  int width() const { return m_width; }
  int height() const { return m_height; }
  // Rectangles that together cover the marked cells, clipped to the picture.
  std::vector<pixel_rect_t> rectangles() const;

 private:
  void mark(float x0, float y0, float x1, float y1);
  bool at(int col, int row) const { return m_cells[static_cast<std::size_t>(row) * m_cols + col] != 0; }

  int m_width = 0, m_height = 0, m_cols = 0, m_rows = 0;
  std::vector<unsigned char> m_cells;
};

}  // namespace hokuva
