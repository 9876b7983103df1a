#include "night_bloom.h"

#include <algorithm>

namespace hokuva {

void night_bloom_t::destroy() { m_texture.destroy(); }

GLuint night_bloom_t::upload() {
  if (m_glow.width() == 0) return 0;
  // Only the rows that changed, unless the texture is new.
  const bool made = m_texture.resize(m_glow.width(), m_glow.height(), GL_RGBA32F);
  const int first = made ? 0 : m_glow.changed_first(), end = made ? m_glow.height() : m_glow.changed_end();
  if (m_holding) {
    const std::vector<float>& now = m_glow.texels();
    if (m_held.size() != now.size()) m_held.assign(now.size(), 0.0f);
    m_shown.resize(now.size());
    // Alpha is the sky's share, the same for every frame of a held camera.
    for (std::size_t i = 0; i < now.size(); ++i) {
      const bool share = (i & 3) == 3;
      m_held[i] = share ? now[i] : std::max(m_held[i], m_held_share * now[i]);
      m_shown[i] = share ? now[i] : std::max(m_held[i], now[i]);
    }
    m_texture.upload(m_shown.data(), 0, m_glow.height());
  } else if (first < end) {
    m_texture.upload(m_glow.texels().data(), first, end);
  }
  return m_texture.texture();
}

}  // namespace hokuva
