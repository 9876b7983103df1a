// The camera of a render: the viewer's own, so that a still matches what
// the viewer window shows.
#pragma once
#include <optional>

#include "libgr/types.h"

namespace hokuva_render {

struct view_t {
  libgr::matrix3w_t model{};
  libgr::matrix3w_t projection{};
};

// The viewer's camera and its 45-degree diagonal projection for a picture
// of width x height.
std::optional<view_t> viewer_view(int width, int height);

}  // namespace hokuva_render
