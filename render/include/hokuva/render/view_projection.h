// The perspective volume of the viewer: a 45-degree diagonal field of view
// for any aspect ratio, near plane 1, far plane 1000.
#pragma once
#include <optional>

#include "libgr/types.h"

namespace hokuva {

// The view volume for a framebuffer of w x h pixels; none when either side
// is 0 (a minimised window), so the caller keeps its previous projection.
std::optional<libgr::projection_t> diagonal_projection(int w, int h);

}  // namespace hokuva
