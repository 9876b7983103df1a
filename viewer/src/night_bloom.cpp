#include "hokuva/night_bloom.h"

#include "hokuva/night_sky.h"

namespace hokuva {

namespace {

// Draws pass into target, reading source (w x h texels).
void reduce(fullscreen_pass_t& pass, const float_target_t& target, GLuint source, int w, int h) {
  target.bind();
  pass.use();
  glUniform1i(pass.uniform("Source"), 0);
  glUniform2f(pass.uniform("SourceTexel"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  pass.draw();
}

}  // namespace

void night_bloom_t::init() {
  m_near_pass.init("bloom_near.frag.glsl");
  m_far_pass.init("bloom_far.frag.glsl");
  m_up_pass.init("bloom_up.frag.glsl", night_sky_t::s_library_file);
  glUseProgram(0);
}

void night_bloom_t::destroy() {
  m_near.destroy();
  m_far.destroy();
  m_near_pass.destroy();
  m_far_pass.destroy();
  m_up_pass.destroy();
}

GLuint night_bloom_t::apply(GLuint source, int w, int h, const libgr::matrix3w_t& model,
                            const libgr::matrix3w_t& projection, float ground) {
  if ((w >> 4) < 2 || (h >> 4) < 2) return 0;
  m_near.resize(w >> 2, h >> 2);
  m_far.resize(w >> 4, h >> 4);
  glDisable(GL_BLEND);
  reduce(m_near_pass, m_near, source, w, h);
  reduce(m_far_pass, m_far, m_near.texture(), m_near.width(), m_near.height());
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  m_up_pass.use();
  // The far glow spreads the same light wider: it counts more.
  glUniform1f(m_up_pass.uniform("Weight"), 2.5f);
  night_sky_t::set(m_up_pass.program(), model, projection, ground);
  reduce(m_up_pass, m_near, m_far.texture(), m_far.width(), m_far.height());
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  return m_near.texture();
}

}  // namespace hokuva
