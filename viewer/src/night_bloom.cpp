#include "hokuva/night_bloom.h"

#include <algorithm>

namespace hokuva {

namespace {

void sample(GLuint texture) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

void night_bloom_t::init() {
  if (m_down.init("bloom_down.frag.glsl")) {
    m_down_texel = m_down.uniform("SourceTexel");
    glUseProgram(0);
  }
  if (m_up.init("bloom_up.frag.glsl")) m_up_texel = m_up.uniform("SourceTexel");
}

void night_bloom_t::destroy() {
  m_levels.clear();
  m_down.destroy();
  m_up.destroy();
}

GLuint night_bloom_t::apply(GLuint source, int w, int h, int levels) {
  // Level i is the source halved i + 1 times; each level at least 2 x 2.
  int count = 0;
  while (count < levels && (w >> (count + 1)) >= 2 && (h >> (count + 1)) >= 2) ++count;
  if (count == 0) return 0;
  if (static_cast<int>(m_levels.size()) != count) m_levels = std::vector<float_target_t>(count);
  for (int i = 0; i < count; ++i) m_levels[i].resize(w >> (i + 1), h >> (i + 1));

  glDisable(GL_BLEND);
  m_down.use();
  glUniform1i(m_down.uniform("Source"), 0);
  GLuint from = source;
  int fw = w, fh = h;
  for (float_target_t& level : m_levels) {
    level.bind();
    glUniform2f(m_down_texel, 1.0f / static_cast<float>(fw), 1.0f / static_cast<float>(fh));
    sample(from);
    m_down.draw();
    from = level.texture();
    fw = level.width();
    fh = level.height();
  }

  // Each level adds the enlarged sum of the levels below it.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  m_up.use();
  glUniform1i(m_up.uniform("Source"), 0);
  for (int i = count - 2; i >= 0; --i) {
    const float_target_t& below = m_levels[i + 1];
    m_levels[i].bind();
    glUniform2f(m_up_texel, 1.0f / static_cast<float>(below.width()), 1.0f / static_cast<float>(below.height()));
    sample(below.texture());
    m_up.draw();
  }
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  return m_levels[0].texture();
}

}  // namespace hokuva
