/*
 * Combines scene, bloom and sky into the final picture with one fullscreen pass. Two variants of
 * the same shader are built, and draw picks one by whether a bloom texture was given.
 */
#include "hokuva/night_tonemap.h"

#include "hokuva/night_sky.h"

namespace hokuva {

namespace {

void bind(GLenum unit, GLuint texture) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

void night_tonemap_t::init() {
  // The define is what sets this variant apart from the plain one below.
  m_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file, "#define BLOOM\n");
  m_plain_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file);
  glUseProgram(0);
}

void night_tonemap_t::draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure,
                           const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground) {
  glDisable(GL_BLEND);
  fullscreen_pass_t& pass = bloom ? m_pass : m_plain_pass;
  pass.use();
  // These numbers must match the texture units bound below: 0 for the scene, 1 for the bloom.
  glUniform1i(pass.uniform("Scene"), 0);
  glUniform1i(pass.uniform("Bloom"), 1);
  glUniform1f(pass.uniform("BloomStrength"), bloom_strength);
  glUniform1f(pass.uniform("SkyStrength"), 1.0f);
  glUniform1f(pass.uniform("Exposure"), exposure);
  night_sky_t::set(pass.program(), model, projection, ground);
  // Without bloom the scene stands in, unread.
  bind(GL_TEXTURE1, bloom ? bloom : scene);
  bind(GL_TEXTURE0, scene);
  pass.draw();
  bind(GL_TEXTURE1, 0);
  // Unit 0 comes last and so stays the active one.
  bind(GL_TEXTURE0, 0);
  glUseProgram(0);
}

}  // namespace hokuva
