#include "catalogue_framing.h"

#include <algorithm>
#include <cmath>

#include "hokuva/render/camera.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/show/show_physics.h"
#include "libgr/projection.h"
#include "libgr/vecmath.h"

namespace hokuva_render {

namespace {

// Where the catalogue's audience stands: this far in front of the mortar,
// at eye height, as a person watching a display does.
constexpr float s_audience_distance = 250.0f;
// The share of the cell's width or height the box of the effect's light
// (its faintest stars too) fills: its bright part then fills about half,
// and the stars stay small enough in a small cell that compilers' rounding
// moves none of them by more than a pixel.
constexpr double s_cell_fill = 0.65;
// The least size framed, in metres each way: a flash of a single point
// is seen at the scale of a shell's burst, not zoomed into its glare.
constexpr float s_least_framed = 40.0f;

}  // namespace

void frame_cell(const catalogue_cell_t& cell, int width, int height, options_t& o) {
  if (!cell.any_lit || width <= 0 || height <= 0) return;
  const libgr::position3_t target = hokuva::box_centre(cell.lit);
  libgr::box3_t framed = cell.lit;
  const auto widen = [](float& low, float& high, float middle) {
    low = std::min(low, middle - 0.5f * s_least_framed);
    high = std::max(high, middle + 0.5f * s_least_framed);
  };
  widen(framed.p0.x, framed.p1.x, target.x);
  widen(framed.p0.y, framed.p1.y, target.y);
  widen(framed.p0.z, framed.p1.z, target.z);
  const libgr::position3_t eye{target.x, target.y - s_audience_distance,
                               hokuva::ground_height(cell.show) + static_cast<float>(hokuva::camera_t::s_eye_height)};
  // Seen through a lens of known width, the corners' distance from the
  // middle of the picture scales with the tangent of its half angle.
  constexpr float probe_fov = 45.0f;
  const hokuva::camera_t probe = hokuva::camera_t::looking(eye, target, probe_fov);
  const libgr::matrix3w_t view = probe.model_matrix() * libgr::getPerspectiveMatrix(*probe.projection(width, height));
  double reach = 0.0;
  for (int k = 0; k < 8; ++k) {
    const libgr::vector3w_t corner{k & 1 ? framed.p1.x : framed.p0.x, k & 2 ? framed.p1.y : framed.p0.y,
                                   k & 4 ? framed.p1.z : framed.p0.z, 1.0f};
    const libgr::vector3w_t clip = corner * view;
    if (!(clip.w > 0.0f)) return;
    reach = std::max({reach, std::abs(static_cast<double>(clip.x / clip.w)), std::abs(static_cast<double>(clip.y / clip.w))});
  }
  if (!(reach > 0.0)) return;
  const double half = std::atan(std::tan(0.5 * probe_fov * libgr::degree_factor) * reach / s_cell_fill);
  // Show file coordinates, the ground at z = 0.
  o.eye = libgr::position3_t{eye.x, eye.y, eye.z - hokuva::launch_raise};
  o.target = libgr::position3_t{target.x, target.y, target.z - hokuva::launch_raise};
  o.fov = static_cast<float>(std::clamp(2.0 * half / libgr::degree_factor, 1.0, 120.0));
}

}  // namespace hokuva_render
