#pragma once
// The night look's bloom pass: the scene's light spread over a chain of
// half-sized levels and gathered back, so bright stars glow beyond their
// sprites.
#include <vector>

#include "hokuva/night_pass.h"

namespace hokuva {

class night_bloom_t {
 public:
  void init();
  void destroy();
  // Blurs the w x h source through up to levels halvings; returns the
  // half-size texture holding the sum of all levels (0 if too small).
  GLuint apply(GLuint source, int w, int h, int levels);

 private:
  fullscreen_pass_t m_down;
  fullscreen_pass_t m_up;
  GLint m_down_texel = -1;
  GLint m_up_texel = -1;
  std::vector<float_target_t> m_levels;
};

}  // namespace hokuva
