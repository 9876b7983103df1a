#include "site_geometry.h"

#include <algorithm>
#include <cmath>

#include "hokuva/script_physics.h"

namespace hokuva {
namespace {

double segment_distance(double px, double py, const libgr::position2_t& a,
                        const libgr::position2_t& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

bool inside(double px, double py, const std::vector<libgr::position2_t>& polygon) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const libgr::position2_t& a = polygon[i];
    const libgr::position2_t& b = polygon[j];
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

double audience_distance(const site_t& site, const libgr::position3_t& at) {
  const std::vector<libgr::position2_t>& a = site.audience;
  if (a.empty()) return -1.0;
  if (site.audience_is_area && inside(at.x, at.y, a)) return 0.0;
  double d = std::hypot(at.x - a[0].x, at.y - a[0].y);
  for (std::size_t i = 1; i < a.size(); ++i) d = std::min(d, segment_distance(at.x, at.y, a[i - 1], a[i]));
  if (site.audience_is_area) d = std::min(d, segment_distance(at.x, at.y, a.back(), a.front()));
  return d;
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
  camera.eye = {static_cast<float>(ex / site.audience.size()),
                static_cast<float>(ey / site.audience.size()),
                static_cast<float>(script_physics::eye_height)};
  return camera;
}

}  // namespace hokuva
