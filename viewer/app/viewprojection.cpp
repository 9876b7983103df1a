#include "viewprojection.h"

#include <cmath>

namespace hokuva {

std::optional<libgr::projection_t> diagonal_projection(int w, int h) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const double a = static_cast<double>(w) / static_cast<double>(h);
  // 1000 x tan(22.5 degrees): the half-diagonal of the view at distance 1000.
  const double s = 414.21356237309504 / std::sqrt(a * a + 1.0);
  const double right = a * s * 0.001;
  const double top = s * 0.001;
  return libgr::projection_t{-right, right, -top, top, 1.0, 1000.0};
}

}  // namespace hokuva
