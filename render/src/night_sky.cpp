#include "night_sky.h"

#include <cmath>

#include "libgr/vecmath.h"

namespace hokuva {

namespace {

libgr::position3_t point(const libgr::vector3w_t& v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }

// The width of the horizon's glow in the sine of a ray's rise, as sky.glsl has it.
constexpr float sky_glow_width = 0.012f;

}  // namespace

night_sky_rays_t night_sky_t::rays(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                                   float ground) {
  // Points of the far plane are affine in normalised device coordinates:
  // their rays from the eye are centre + x right + y up.
  const libgr::matrix3w_t inverse = libgr::Invert(model * projection);
  const libgr::position3_t eye = point(libgr::vector3w_t{0.0f, 0.0f, 0.0f, 1.0f} * libgr::Invert(model));
  const libgr::position3_t centre = point(libgr::vector3w_t{0.0f, 0.0f, 1.0f, 1.0f} * inverse);
  const libgr::position3_t right = point(libgr::vector3w_t{1.0f, 0.0f, 1.0f, 1.0f} * inverse);
  const libgr::position3_t up = point(libgr::vector3w_t{0.0f, 1.0f, 1.0f, 1.0f} * inverse);
  return {centre - eye, right - centre, up - centre, eye.z - ground};
}

void night_sky_t::set(GLuint program, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                      float ground) {
  const night_sky_rays_t r = rays(model, projection, ground);
  const auto uniform3 = [program](const char* name, const libgr::direction3_t& d) {
    glUniform3f(glGetUniformLocation(program, name), d.x, d.y, d.z);
  };
  uniform3("SkyRayCentre", r.centre);
  uniform3("SkyRayRight", r.right);
  uniform3("SkyRayUp", r.up);
  glUniform1f(glGetUniformLocation(program, "EyeHeight"), r.eye_height);
}

float night_sky_t::glow_share(const night_sky_rays_t& r, float x, float y) {
  const float rx = r.centre.x + x * r.right.x + y * r.up.x;
  const float ry = r.centre.y + x * r.right.y + y * r.up.y;
  const float rz = r.centre.z + x * r.right.z + y * r.up.z;
  const float rise = rz / std::sqrt(rx * rx + ry * ry + rz * rz);
  return std::exp(-std::abs(rise) / sky_glow_width);
}

}  // namespace hokuva
