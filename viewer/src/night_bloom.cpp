/*
 * Computes the spread light of the glow and copies it into a float texture, whose name it returns.
 * The time of both steps is summed in file-wide counters.
 */
#include "hokuva/night_bloom.h"
#include <chrono>
#include <cstdio>
static double TT[4]; static int NN;

namespace hokuva {

void night_bloom_t::destroy() { m_texture.destroy(); }

GLuint night_bloom_t::upload(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, bool with_light) {
  // A glow without width yields 0, and nothing is computed.
  if (m_glow.width() == 0) return 0;
  auto a0=std::chrono::steady_clock::now();
  const std::vector<float>& texels = m_glow.spread(model, projection, with_light);
  auto a1=std::chrono::steady_clock::now();
  // Only the rows that changed, unless the texture is new.
  const bool made = m_texture.resize(m_glow.width(), m_glow.height(), GL_RGBA32F);
  // The range is half-open: first 3 and end 5 send rows 3 and 4, and equal ends send nothing.
  const int first = made ? 0 : m_glow.changed_first(), end = made ? m_glow.height() : m_glow.changed_end();
  if (first < end) m_texture.upload(texels.data(), first, end);
  auto a2=std::chrono::steady_clock::now();
    TT[0]+=std::chrono::duration<double,std::milli>(a1-a0).count();TT[1]+=std::chrono::duration<double,std::milli>(a2-a1).count();TT[2]+=end-first;
    // The averages cover 100 uploads, then start afresh.
    if(++NN==100){fprintf(stderr,"spread %.3f upload %.3f rows %.1f\n",TT[0]/NN,TT[1]/NN,TT[2]/NN);NN=0;TT[0]=TT[1]=TT[2]=0;}
  return m_texture.texture();
}

}  // namespace hokuva
