/*
 * Calls diagonal_volume with fixed view numbers and passes its result on, empty or not.
 */
#include "hokuva/render/view_projection.h"

#include "hokuva/render/camera.h"

namespace hokuva {

std::optional<libgr::projection_t> diagonal_projection(int w, int h) {
  return diagonal_volume(w, h, 45.0f, 1.0, 1000.0);
}

}  // namespace hokuva
