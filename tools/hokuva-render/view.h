// The camera of a render: the viewer's own unless the command line asks
// for another viewpoint.
#pragma once
#include <vector>

#include "hokuva/render/camera.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"
#include "libgr/types.h"
#include "options.h"

namespace hokuva_render {

struct view_t {
  libgr::matrix3w_t model{};
  libgr::matrix3w_t projection{};
};

// The camera of a width x height picture of `show` as --camera, --target and --fov choose.
hokuva::camera_t render_camera(const options_t& options, const hokuva::playable_show_t& show, int width,
                               int height);

// The matrices for a width x height picture of `show` (launch points
// raised) as --camera, --target and --fov choose.
view_t make_view(const options_t& options, const hokuva::playable_show_t& show, int width, int height);

}  // namespace hokuva_render
