#include "view.h"

#include <cmath>

#include "libgr/projection.h"

namespace hokuva_render {

std::optional<view_t> viewer_view(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  view_t view;
  // -90 degrees about x, then the camera's translation in the last row.
  view.model = libgr::getRotateMatrix(libgr::rotation3_t{-90.0f, {1.0f, 0.0f, 0.0f}});
  view.model.m[12] = 0.0f;
  view.model.m[13] = -1010.0f;
  view.model.m[14] = -100.0f;
  view.model.m[15] = 1.0f;
  const double a = static_cast<double>(width) / static_cast<double>(height);
  // 1000 x tan(22.5 degrees): the half-diagonal of the view at distance 1000.
  const double s = 414.21356237309504 / std::sqrt(a * a + 1.0);
  const double right = a * s * 0.001;
  const double top = s * 0.001;
  view.projection = libgr::getPerspectiveMatrix(libgr::projection_t{-right, right, -top, top, 1.0, 1000.0});
  return view;
}

}  // namespace hokuva_render
