// The C functions the web page calls for its camera: the fixed one, or an
// eye looking at a target (the desktop frames the audience's views), moved
// by orbit, pan and dolly, and the matrices and sky rays a picture needs.
#include <emscripten/emscripten.h>

#include <vector>

#include "hokuva/render/camera.h"
#include "libgr/projection.h"
#include "libgr/vecmath.h"
#include "web_state.h"

using hokuva_web::give;
using hokuva_web::state;

extern "C" {

EMSCRIPTEN_KEEPALIVE void hokuva_camera_fixed() { state().camera = hokuva::camera_t::specified(); }
EMSCRIPTEN_KEEPALIVE void hokuva_camera_looking(float ex, float ey, float ez, float tx, float ty, float tz, float fov) {
  state().camera = hokuva::camera_t::looking({ex, ey, ez}, {tx, ty, tz}, fov);
}
EMSCRIPTEN_KEEPALIVE void hokuva_camera_orbit(float yaw, float pitch) { state().camera.orbit(yaw, pitch); }
EMSCRIPTEN_KEEPALIVE void hokuva_camera_pan(double right, double up, double aspect) {
  state().camera.pan(right, up, aspect);
}
EMSCRIPTEN_KEEPALIVE void hokuva_camera_dolly(double factor) { state().camera.dolly(factor); }

// The view for a w x h picture: the model matrix (16 floats, row vectors),
// the projection matrix (16), the eye (3), the target (3), the fov (1), the
// sky's ray at the centre, across and up (9) and the eye's height (1).
EMSCRIPTEN_KEEPALIVE float* hokuva_camera_view(int w, int h) {
  const hokuva::camera_t& c = state().camera;
  const libgr::matrix3w_t model = c.model_matrix();
  std::vector<float> out(model.m, model.m + 16);
  const auto volume = c.projection(w, h);
  const libgr::matrix3w_t p = libgr::getPerspectiveMatrix(volume ? *volume : libgr::projection_t{-1, 1, -1, 1, 1, 10});
  out.insert(out.end(), p.m, p.m + 16);
  out.insert(out.end(), {c.eye().x, c.eye().y, c.eye().z, c.target().x, c.target().y, c.target().z, c.fov()});
  // The sky's rays: points of the far plane are affine in device
  // coordinates, so rays from the eye are centre + x right + y up.
  const libgr::matrix3w_t inverse = libgr::Invert(model * p);
  const auto point = [](const libgr::vector3w_t& v) { return libgr::position3_t{v.x / v.w, v.y / v.w, v.z / v.w}; };
  const libgr::position3_t eye = point(libgr::vector3w_t{0, 0, 0, 1} * libgr::Invert(model));
  const libgr::position3_t centre = point(libgr::vector3w_t{0, 0, 1, 1} * inverse);
  const libgr::position3_t right = point(libgr::vector3w_t{1, 0, 1, 1} * inverse);
  const libgr::position3_t up = point(libgr::vector3w_t{0, 1, 1, 1} * inverse);
  out.insert(out.end(), {centre.x - eye.x, centre.y - eye.y, centre.z - eye.z, right.x - centre.x, right.y - centre.y,
                         right.z - centre.z, up.x - centre.x, up.y - centre.y, up.z - centre.z,
                         eye.z - state().show->ground()});
  return give(std::move(out));
}

}  // extern "C"
