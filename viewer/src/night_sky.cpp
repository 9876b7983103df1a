#include "hokuva/night_sky.h"

#include "libgr/vecmath.h"

namespace hokuva {

namespace {

libgr::position3_t point(const libgr::vector3w_t& v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }

}  // namespace

void night_sky_t::set(GLuint program, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                      float ground) {
  // Points of the far plane are affine in normalised device coordinates:
  // their rays from the eye are centre + x right + y up.
  const libgr::matrix3w_t inverse = libgr::Invert(model * projection);
  const libgr::position3_t eye = point(libgr::vector3w_t{0.0f, 0.0f, 0.0f, 1.0f} * libgr::Invert(model));
  const libgr::position3_t centre = point(libgr::vector3w_t{0.0f, 0.0f, 1.0f, 1.0f} * inverse);
  const libgr::position3_t right = point(libgr::vector3w_t{1.0f, 0.0f, 1.0f, 1.0f} * inverse);
  const libgr::position3_t up = point(libgr::vector3w_t{0.0f, 1.0f, 1.0f, 1.0f} * inverse);
  const auto uniform3 = [program](const char* name, const libgr::direction3_t& d) {
    glUniform3f(glGetUniformLocation(program, name), d.x, d.y, d.z);
  };
  uniform3("SkyRayCentre", centre - eye);
  uniform3("SkyRayRight", right - centre);
  uniform3("SkyRayUp", up - centre);
  glUniform1f(glGetUniformLocation(program, "EyeHeight"), eye.z - ground);
}

}  // namespace hokuva
