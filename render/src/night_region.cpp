/*
 * Keeps a grid of cells over a picture and records which of them may hold light, so that later
 * work can be limited to those cells. A region is first sized and cleared by reset; until then it
 * has no cells and marking does nothing. The marking functions and add only ever set cells, so
 * marks pile up until the next reset. Widening and complementing return new regions and leave
 * their source alone, and rectangles turns the marked cells into pixel boxes. Cells hold only 0 or
 * 1, which the counting in share relies on.
 */
#include "night_region.h"

#include <algorithm>
#include <cmath>

#include "night_sprite_screen.h"
#include "libgr/vecmath.h"

namespace hokuva {

// Rounds the cell counts up so that a partly filled cell still covers the picture's edge: 100
// pixels give (100 + 31) / 32 = 4 columns, the last only 4 pixels wide. A negative size counts as
// zero and leaves no cells.
void night_region_t::reset(int w, int h) {
  m_width = std::max(w, 0);
  m_height = std::max(h, 0);
  m_cols = (m_width + s_cell - 1) / s_cell;
  m_rows = (m_height + s_cell - 1) / s_cell;
  m_cells.assign(static_cast<std::size_t>(m_cols) * m_rows, 0);
}

void night_region_t::mark_all() { std::fill(m_cells.begin(), m_cells.end(), 1); }

// Cells outside the grid are ignored, so a caller may pass neighbours beyond the edge.
void night_region_t::mark_cell(int col, int row) {
  if (col >= 0 && col < m_cols && row >= 0 && row < m_rows) m_cells[static_cast<std::size_t>(row) * m_cols + col] = 1;
}

void night_region_t::mark(float x0, float y0, float x1, float y1) {
  // Comparisons false for NaN leave such a box marking everything.
  if (x1 < 0.0f || y1 < 0.0f || x0 >= static_cast<float>(m_width) || y0 >= static_cast<float>(m_height)) return;
  // Negative and NaN coordinates go to the first cell. The upper limit is tested before the cast
  // because converting a float too large for int is undefined.
  const auto cell = [](float v, int cells) {
    if (!(v >= 0.0f)) return 0;
    return v >= static_cast<float>(cells) * s_cell ? cells - 1 : static_cast<int>(v) / s_cell;
  };
  // After the return above, x1 >= 0 can fail only for NaN, which then reaches to the last column;
  // the rows work alike.
  const int c0 = cell(x0, m_cols), c1 = (x1 >= 0.0f) ? cell(x1, m_cols) : m_cols - 1;
  const int r0 = cell(y0, m_rows), r1 = (y1 >= 0.0f) ? cell(y1, m_rows) : m_rows - 1;
  for (int r = r0; r <= r1; ++r)
    std::fill_n(m_cells.begin() + static_cast<std::ptrdiff_t>(r) * m_cols + c0, c1 - c0 + 1, 1);
}

void night_region_t::mark_ground(const night_sky_rays_t& rays) {
  if (m_cells.empty()) return;
  const auto ground_at = [&](int px, int py) {
    // Corners of a partial last cell are pulled back to the picture's edge: at width 100 the
    // corner at 128 is taken at 100, which is x = 1.
    const float x = static_cast<float>(std::min(px, m_width)) / static_cast<float>(m_width) * 2.0f - 1.0f;
    const float y = static_cast<float>(std::min(py, m_height)) / static_cast<float>(m_height) * 2.0f - 1.0f;
    return rays.eye_height * (rays.centre.z + x * rays.right.z + y * rays.up.z) < 0.0f;
  };
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c) {
      const int x0 = c * s_cell, y0 = r * s_cell, x1 = x0 + s_cell, y1 = y0 + s_cell;
      // A half plane that meets a rectangle contains at least one of its corners, so four tests
      // miss no ground.
      if (ground_at(x0, y0) || ground_at(x1, y0) || ground_at(x0, y1) || ground_at(x1, y1)) mark_cell(c, r);
    }
}

void night_region_t::mark_stars(const primitive_t* points, const motion_t* motion, std::size_t count,
                                const frame_input_t& frame, const night_settings_t& settings) {
  if (m_cells.empty()) return;
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  const float streak_time = std::clamp(frame.dt, 0.0f, settings.max_streak_time);
  // The widest halo any star can have, and a margin for the rasteriser's
  // rounding and for arithmetic that may differ from the shader's.
  constexpr float margin = 3.0f;
  // With the default settings this is 0.5 * 4 * 10 = 20 pixels, so extra starts at 23.
  const float widest = std::max(0.5f * settings.halo_scale * settings.max_core, 2.5f);
  // A clip w this close to 0 may fall either side of it in the shader.
  constexpr float near_zero = 1e-6f;
  for (std::size_t i = 0; i < count; ++i) {
    const primitive_t& p = points[i];
    if (night_dark(p.color)) continue;
    const libgr::vector3w_t head_clip = libgr::vector3w_t{p.position.x, p.position.y, p.position.z, 1.0f} * viewprojection;
    if (!(head_clip.w > near_zero)) {
      if (head_clip.w <= -near_zero) continue;  // behind the eye: not drawn
      // The division by w could put this star anywhere, so the whole picture is marked and the
      // other stars can add nothing.
      mark_all();
      return;
    }
    const night_pixel_t head = night_to_pixels(head_clip, w, h);
    night_pixel_t low = head, high = head;
    float extra = widest + margin;
    const motion_t m = motion ? motion[i] : motion_t{};
    const float span = night_span(settings, m, streak_time);
    const libgr::vector3w_t back = libgr::vector3w_t{m.velocity.x * span, m.velocity.y * span, m.velocity.z * span, 0.0f} * viewprojection;
    // The step back has w = 0 and the transform is linear, so subtracting it from the head gives
    // the tail without a second full transform.
    const libgr::vector3w_t tail_clip{head_clip.x - back.x, head_clip.y - back.y, head_clip.z - back.z, head_clip.w - back.w};
    if (tail_clip.w > near_zero) {
      night_pixel_t tail = night_to_pixels(tail_clip, w, h);
      const float dx = head.x - tail.x, dy = head.y - tail.y;
      const float len = std::sqrt(dx * dx + dy * dy);
      // Shortens the streak towards the head: at a limit of 160, a length of 320 halves dx and dy.
      if (len > settings.max_streak) {
        tail = {head.x - dx * (settings.max_streak / len), head.y - dy * (settings.max_streak / len)};
      }
      low = {std::min(head.x, tail.x), std::min(head.y, tail.y)};
      high = {std::max(head.x, tail.x), std::max(head.y, tail.y)};
    } else if (tail_clip.w > -near_zero) {
      // The tail's end is uncertain here: the streak may point anywhere.
      extra += settings.max_streak;
    }
    // Off the picture even with the widest halo: no need for its own.
    if (high.x + extra < 0.0f || high.y + extra < 0.0f || low.x - extra >= w || low.y - extra >= h) continue;
    // The star's own halo; the widest if its size is no number.
    const float halo = night_sprite_size(p.size, head_clip.w, frame.projection.m[0], w, settings).halo;
    // Swaps the widest halo for the star's own and keeps the margin: a 4 pixel core has a halo of
    // 8, so 23 becomes 11.
    if (halo < widest) extra -= widest - halo;
    mark(low.x - extra, low.y - extra, high.x + extra, high.y + extra);
  }
}

void night_region_t::add(const night_region_t& other) {
  if (other.m_cells.size() != m_cells.size()) return;
  for (std::size_t i = 0; i < m_cells.size(); ++i) m_cells[i] |= other.m_cells[i];
}

night_region_t night_region_t::complement() const {
  night_region_t out = *this;
  for (unsigned char& c : out.m_cells) c = c ? 0 : 1;
  return out;
}

night_region_t night_region_t::widened(int cells) const {
  // Along rows, then along columns: a square of cells around each.
  night_region_t rows;
  // Two passes give the same square as marking it around each cell, with fewer writes. Each reads
  // one grid and fills another, so fresh marks are not widened again.
  rows.reset(m_width, m_height);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c) {
      if (!at(c, r)) continue;
      const int c0 = std::max(c - cells, 0), c1 = std::min(c + cells, m_cols - 1);
      std::fill_n(rows.m_cells.begin() + static_cast<std::ptrdiff_t>(r) * m_cols + c0, c1 - c0 + 1, 1);
    }
  night_region_t out;
  out.reset(m_width, m_height);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c) {
      if (!rows.at(c, r)) continue;
      for (int rr = std::max(r - cells, 0); rr <= std::min(r + cells, m_rows - 1); ++rr)
        out.m_cells[static_cast<std::size_t>(rr) * m_cols + c] = 1;
    }
  return out;
}

bool night_region_t::empty() const {
  return std::none_of(m_cells.begin(), m_cells.end(), [](unsigned char c) { return c != 0; });
}

// A region without cells counts as both whole and empty.
bool night_region_t::whole() const {
  return std::all_of(m_cells.begin(), m_cells.end(), [](unsigned char c) { return c != 0; });
}

double night_region_t::share() const {
  if (m_cells.empty()) return 0.0;
  return static_cast<double>(std::count(m_cells.begin(), m_cells.end(), 1)) / static_cast<double>(m_cells.size());
}

std::vector<pixel_rect_t> night_region_t::rectangles() const {
  // Runs of marked cells along each row, a run joined with the one of the
  // same columns in the row below it.
  std::vector<pixel_rect_t> out;
  // Indices rather than pointers, since out may reallocate as it grows.
  std::vector<std::size_t> open;  // rectangles that reach the previous row
  for (int r = 0; r < m_rows; ++r) {
    std::vector<std::size_t> still_open;
    for (int c = 0; c < m_cols;) {
      if (!at(c, r)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < m_cols && at(end, r)) ++end;
      const pixel_rect_t run{c * s_cell, r * s_cell, std::min(end * s_cell, m_width), std::min((r + 1) * s_cell, m_height)};
      // Only equal left and right edges join. In a 100 x 50 picture, columns 1 and 2 marked in
      // both rows give one rectangle from (32, 0) to (96, 50).
      const auto same = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
        return out[k].x0 == run.x0 && out[k].x1 == run.x1;
      });
      if (same != open.end()) {
        out[*same].y1 = run.y1;
        still_open.push_back(*same);
      } else {
        still_open.push_back(out.size());
        out.push_back(run);
      }
      c = end;
    }
    // A rectangle not extended in this row is closed, so the same columns after a gap start a new
    // one.
    open = std::move(still_open);
  }
  return out;
}

}  // namespace hokuva
