#include "hokuva/night_tonemap.h"

namespace hokuva {

void night_tonemap_t::init() { m_pass.init("tonemap.frag.glsl"); }

void night_tonemap_t::draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure) {
  glDisable(GL_BLEND);
  m_pass.use();
  glUniform1i(m_pass.uniform("Scene"), 0);
  glUniform1i(m_pass.uniform("Bloom"), 1);
  glUniform1f(m_pass.uniform("BloomStrength"), bloom ? bloom_strength : 0.0f);
  glUniform1f(m_pass.uniform("Exposure"), exposure);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, bloom ? bloom : scene);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene);
  m_pass.draw();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace hokuva
