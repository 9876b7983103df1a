#include "night_bloom.h"

#include <algorithm>

namespace hokuva {

void night_bloom_t::destroy() { m_texture.destroy(); }

GLuint night_bloom_t::upload(float gathered) {
  if (m_glow.width() == 0) return 0;
  // Only the rows that changed, unless the texture is new.
  const bool made = m_texture.resize(m_glow.width(), m_glow.height(), GL_RGBA32F);
  const int first = made ? 0 : m_glow.changed_first(), end = made ? m_glow.height() : m_glow.changed_end();
  if (m_holding) {
    const std::vector<float>& now = m_glow.texels();
    // A new size (the picture's, or the glow's scale) starts the gathering afresh.
    if (m_held.size() != now.size()) m_held.assign(now.size(), 0.0f);
    // Alpha is the sky's share, the same for every frame of a held camera.
    for (std::size_t i = 0; i < now.size(); ++i) m_held[i] = (i & 3) == 3 ? now[i] : m_held[i] + gathered * now[i];
    m_texture.upload(m_held.data(), 0, m_glow.height());
  } else if (first < end) {
    m_texture.upload(m_glow.texels().data(), first, end);
  }
  return m_texture.texture();
}

}  // namespace hokuva
