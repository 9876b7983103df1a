#include "hokuva/night_bloom.h"

#include "hokuva/night_sky.h"

namespace hokuva {

namespace {

// Draws pass into target inside rects of the w x h picture, reading source
// (sw x sh texels), clearing the target first if told: texels outside the
// rectangles then hold no light. The clear and the pass share the
// rasteriser's work for the target, which waits for what came before.
void reduce(fullscreen_pass_t& pass, const float_target_t& target, GLuint source, int sw, int sh,
            const std::vector<pixel_rect_t>& rects, int w, int h, bool clear) {
  if (clear)
    target.clear();
  else
    target.bind();
  pass.use();
  glUniform1i(pass.uniform("Source"), 0);
  glUniform2f(pass.uniform("SourceTexel"), 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  pass.draw(rects, w, h, target.width(), target.height());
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
  m_far_rows.destroy();
  m_far.destroy();
  m_near_pass.destroy();
  m_far_pass.destroy();
  m_up_pass.destroy();
}

bool night_bloom_t::prepare(int w, int h) {
  if (!fits(w, h)) return false;
  m_near.resize(w >> 2, h >> 2);
  // The sums along rows keep single precision: the far glow is their sum.
  m_far_rows.resize(w >> 4, h >> 2, GL_RGBA32F);
  m_far.resize(w >> 4, h >> 4);
  return true;
}

// The far glow enlarged and added to the near glow, with the sky's share.
void night_bloom_t::enlarge(int w, int h, const std::vector<pixel_rect_t>& rects, const libgr::matrix3w_t& model,
                            const libgr::matrix3w_t& projection, float ground) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE);
  m_up_pass.use();
  // The far glow spreads the same light wider: it counts more.
  glUniform1f(m_up_pass.uniform("Weight"), 2.5f);
  night_sky_t::set(m_up_pass.program(), model, projection, ground);
  reduce(m_up_pass, m_near, m_far.texture(), m_far.width(), m_far.height(), rects, w, h, false);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// How far light spreads, for a picture whose sides are multiples of 16
// (others spread it a little further per texel, well within a cell): the
// near glow averages 4 x 4 pixels; the far glow reads near texels up to 8
// away (32 pixels) from each of its 16-pixel texels; the enlarging tent
// reads far texels up to 2 away (32 pixels); the tone map reads the glow up
// to 1 texel (4 pixels) away. So the picture has no glow farther than
// about 72 pixels from the light, less than 3 cells; each pass runs at
// least a cell wider than the texels the next one reads that can hold light.
GLuint night_bloom_t::apply(GLuint source, int w, int h, const night_region_t& light, const libgr::matrix3w_t& model,
                            const libgr::matrix3w_t& projection, float ground) {
  if (!prepare(w, h)) return 0;
  // Over the whole picture every pass replaces every texel.
  const bool clear = !light.whole();
  glDisable(GL_BLEND);
  reduce(m_near_pass, m_near, source, w, h, light.widened(s_near_cells).rectangles(), w, h, clear);
  const std::vector<pixel_rect_t> far = light.widened(s_far_cells).rectangles();
  m_far_pass.use();
  glUniform2f(m_far_pass.uniform("Direction"), 1.0f, 0.0f);
  reduce(m_far_pass, m_far_rows, m_near.texture(), m_near.width(), m_near.height(), far, w, h, clear);
  glUniform2f(m_far_pass.uniform("Direction"), 0.0f, 1.0f);
  reduce(m_far_pass, m_far, m_far_rows.texture(), m_far_rows.width(), m_far_rows.height(), far, w, h, clear);
  enlarge(w, h, light.widened(s_up_cells).rectangles(), model, projection, ground);
  return m_near.texture();
}

GLuint night_bloom_t::sky_share(int w, int h, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                                float ground) {
  if (!prepare(w, h)) return 0;
  // No light: cleared glows, the far one enlarged onto the near one.
  m_far.clear();
  m_near.clear();
  enlarge(w, h, {pixel_rect_t{0, 0, w, h}}, model, projection, ground);
  return m_near.texture();
}

}  // namespace hokuva
