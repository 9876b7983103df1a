#include "hokuva/night_sky.h"

#include "libgr/vecmath.h"

namespace hokuva {

void night_sky_t::init() {
  if (!m_pass.init("sky.frag.glsl")) return;
  m_inverse_location = m_pass.uniform("InverseViewProjection");
  m_eye_location = m_pass.uniform("EyeHeight");
}

void night_sky_t::draw(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground) {
  const libgr::matrix3w_t inverse = libgr::Invert(model * projection);
  const libgr::vector3w_t eye = libgr::vector3w_t{0.0f, 0.0f, 0.0f, 1.0f} * libgr::Invert(model);
  glDisable(GL_BLEND);
  m_pass.use();
  glUniformMatrix4fv(m_inverse_location, 1, GL_TRUE, inverse.m);
  glUniform1f(m_eye_location, eye.z / eye.w - ground);
  m_pass.draw();
  glUseProgram(0);
}

}  // namespace hokuva
