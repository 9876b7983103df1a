#include "site_geometry.h"

#include <algorithm>
#include <cmath>

#include "hokuva/script/script_physics.h"

namespace hokuva {
namespace {

// The water keeps this far from the positions and the audience, at least.
constexpr double shore_margin = 10.0;
// Where the audience stands without one: as far as the default camera.
constexpr double unseen_audience = 300.0;

}  // namespace

void place_water(site_t& site) {
  double cx = 0.0, cy = 0.0;
  for (const site_position_t& p : site.positions) cx += p.at.x, cy += p.at.y;
  if (!site.positions.empty()) cx /= site.positions.size(), cy /= site.positions.size();
  // Towards the audience's middle; towards -y (where the default camera stands) without one.
  double fx = 0.0, fy = -1.0, audience = unseen_audience;
  if (!site.audience.empty()) {
    double ax = 0.0, ay = 0.0;
    for (const libgr::position2_t& a : site.audience) ax += a.x, ay += a.y;
    ax = ax / site.audience.size() - cx, ay = ay / site.audience.size() - cy;
    const double d = std::hypot(ax, ay);
    // An audience centred on the positions gives no direction, so -y stays.
    if (d > 1e-6) fx = ax / d, fy = ay / d;
    // The audience's nearest edge along that direction.
    audience = d;
    for (const libgr::position2_t& a : site.audience) audience = std::min(audience, (a.x - cx) * fx + (a.y - cy) * fy);
  }
  // Starts at the centre, so the front never falls behind it.
  double front = 0.0;
  for (const site_position_t& p : site.positions) front = std::max(front, (p.at.x - cx) * fx + (p.at.y - cy) * fy);
  // Zero when the audience reaches into the positions; the shore then sits at the front with no
  // width.
  const double gap = std::max(audience - front, 0.0);
  // With one position and no audience the gap is 300, so the margin is 30, the shore lies 30 out
  // and the water is 270 wide. The cap at half the gap matters close up: a gap of 12 gives 6, not
  // 10.
  const double margin = std::max(shore_margin, 0.1 * gap);
  const double shore = front + std::min(margin, 0.5 * gap);
  site.shore = {static_cast<float>(cx + shore * fx), static_cast<float>(cy + shore * fy)};
  site.shore_facing = {static_cast<float>(fx), static_cast<float>(fy)};
  // Up to the audience's feet, where a tall burst's image is seen.
  site.water_width = static_cast<float>(std::max(gap - std::min(margin, 0.5 * gap), 0.0));
}

site_camera_t default_camera(const site_t& site, double look_height) {
  double cx = 0.0, cy = 0.0, low_y = 0.0;
  for (const site_position_t& p : site.positions) {
    cx += p.at.x;
    cy += p.at.y;
    low_y = std::min(low_y, static_cast<double>(p.at.y));
  }
  if (!site.positions.empty()) {
    cx /= site.positions.size();
    cy /= site.positions.size();
  }
  site_camera_t camera;
  camera.target = {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(look_height)};
  if (site.audience.empty()) {
    camera.eye = {static_cast<float>(cx), static_cast<float>(low_y - 300.0),
                  static_cast<float>(script_physics::eye_height)};
    return camera;
  }
  double ex = 0.0, ey = 0.0;
  for (const libgr::position2_t& p : site.audience) {
    ex += p.x;
    ey += p.y;
  }
  // The mean of the audience's points, so closely spaced points pull the eye towards them.
  camera.eye = {static_cast<float>(ex / site.audience.size()),
                static_cast<float>(ey / site.audience.size()),
                static_cast<float>(script_physics::eye_height)};
  return camera;
}

}  // namespace hokuva
