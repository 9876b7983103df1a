#include "view.h"

#include <optional>

#include "hokuva/render/camera.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/show/show_physics.h"
#include "libgr/projection.h"

namespace hokuva_render {

namespace {

// The command line gives points as a show file writes them, the ground at
// z = 0; the show is drawn raised.
std::optional<libgr::position3_t> raised(const std::optional<libgr::position3_t>& ground) {
  if (!ground) return std::nullopt;
  libgr::position3_t p = *ground;
  p.z += hokuva::launch_raise;
  return p;
}

hokuva::camera_t choose_camera(const options_t& o, const hokuva::playable_show_t& show, double aspect) {
  const float fov = o.fov.value_or(45.0f);
  const hokuva::camera_t specified = hokuva::camera_t::specified();
  // Without any choice the matrices are exactly the viewer's.
  if (!o.eye && o.camera == hokuva::camera_preset_t::specified && !o.target && !o.fov) return specified;
  const hokuva::show_bounds_t bounds = show.bounds();
  const std::optional<libgr::position3_t> eye = raised(o.eye), chosen_target = raised(o.target);
  if (eye) {
    const libgr::position3_t target =
        chosen_target ? *chosen_target : bounds.any ? hokuva::box_centre(bounds.box) : specified.target();
    return hokuva::camera_t::looking(*eye, target, fov);
  }
  const hokuva::camera_t start =
      o.camera == hokuva::camera_preset_t::audience ? hokuva::camera_t::audience(bounds, aspect, o.fov, raised(o.audience_eye))
                                                    : specified;
  // The audience's framing chooses its own lens unless --fov says otherwise.
  return hokuva::camera_t::looking(start.eye(), chosen_target ? *chosen_target : start.target(), o.fov.value_or(start.fov()));
}

}  // namespace

hokuva::camera_t render_camera(const options_t& options, const hokuva::playable_show_t& show, int width,
                               int height) {
  return choose_camera(options, show, static_cast<double>(width) / height);
}

view_t make_view(const options_t& options, const hokuva::playable_show_t& show, int width, int height) {
  const hokuva::camera_t camera = render_camera(options, show, width, height);
  view_t view;
  view.model = camera.model_matrix();
  view.projection = libgr::getPerspectiveMatrix(*camera.projection(width, height));
  return view;
}

}  // namespace hokuva_render
