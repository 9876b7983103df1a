/*
 * Turns the scene's light, its glow and the sky into display colours with full-screen passes, and
 * keeps a picture of the sky alone for reuse. The four passes share one shader file and differ in
 * their defines; draw picks among three of them by which textures it is given. make_sky renders
 * the kept picture together with its key, has_sky and has_view compare against that key, and
 * copy_sky then restores the sky inside chosen rectangles.
 */
#include "night_tonemap.h"

#include "night_sky.h"

namespace hokuva {

namespace {

// Leaves its unit active, so draw binds unit 0 last to end with that one selected.
void bind(GLenum unit, GLuint texture) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void set_uniforms(fullscreen_pass_t& pass, float bloom_strength, float exposure, const libgr::matrix3w_t& model,
                  const libgr::matrix3w_t& projection, float ground, const float* ground_light) {
  // The program must be in use first, since glUniform writes to the current one.
  pass.use();
  glUniform1i(pass.uniform("Scene"), 0);
  glUniform1i(pass.uniform("Bloom"), 1);
  glUniform1f(pass.uniform("BloomStrength"), bloom_strength);
  glUniform1f(pass.uniform("SkyStrength"), 1.0f);
  glUniform1f(pass.uniform("Exposure"), exposure);
  night_sky_t::set(pass.program(), model, projection, ground);
  glUniform3fv(pass.uniform("GroundLight"), 1, ground_light);
}

}  // namespace

void night_tonemap_t::init() {
  m_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file, "#define BLOOM\n");
  m_halo_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file, "#define BLOOM\n#define HALOS\n");
  m_plain_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file);
  m_sky_pass.init("tonemap.frag.glsl", night_sky_t::s_library_file, "#define BLOOM\n#define SKY_ONLY\n");
  glUseProgram(0);
}

void night_tonemap_t::destroy() {
  m_pass.destroy();
  m_halo_pass.destroy();
  m_plain_pass.destroy();
  m_sky_pass.destroy();
  m_sky.destroy();
  // The key goes with the picture it describes.
  m_sky_key = {};
}

void night_tonemap_t::draw(GLuint scene, GLuint bloom, float bloom_strength, float exposure,
                           const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection, float ground,
                           const std::vector<pixel_rect_t>* rects, GLuint halos) {
  glDisable(GL_BLEND);
  // Only the halo pass reads halos, and it is built with bloom, so without a glow they are
  // dropped.
  if (!bloom) halos = 0;
  fullscreen_pass_t& pass = halos ? m_halo_pass : bloom ? m_pass : m_plain_pass;
  set_uniforms(pass, bloom_strength, exposure, model, projection, ground, m_ground_light);
  if (halos) {
    glUniform1i(pass.uniform("Halos"), 2);
    bind(GL_TEXTURE2, halos);
  }
  // Without bloom the scene stands in, unread.
  bind(GL_TEXTURE1, bloom ? bloom : scene);
  bind(GL_TEXTURE0, scene);
  if (rects)
    pass.draw(*rects);
  else
    pass.draw();
  if (halos) bind(GL_TEXTURE2, 0);
  bind(GL_TEXTURE1, 0);
  bind(GL_TEXTURE0, 0);
  glUseProgram(0);
}

// With rects the pixels outside them are kept, so the caller must first know through has_view that
// size and view are unchanged.
void night_tonemap_t::make_sky(GLuint share, const night_sky_key_t& key, const std::vector<pixel_rect_t>* rects) {
  m_sky.resize(key.width, key.height, GL_RGBA8);
  m_sky.bind();
  glDisable(GL_BLEND);
  // The ground light comes from the key, not from m_ground_light, so the picture always matches
  // the key stored below.
  set_uniforms(m_sky_pass, 0.0f, key.exposure, key.model, key.projection, key.ground, key.ground_light);
  bind(GL_TEXTURE1, share);
  if (rects)
    m_sky_pass.draw(*rects);
  else
    m_sky_pass.draw();
  bind(GL_TEXTURE1, 0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m_sky_key = key;
}

void night_tonemap_t::copy_sky(GLuint target, const std::vector<pixel_rect_t>& rects) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sky.fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  // Source and target rectangles are equal, so pixels are copied one to one without scaling.
  for (const pixel_rect_t& r : rects)
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds target for reading as well as drawing, so a later copy from the framebuffer, as the
  // water makes, reads it and not the kept sky.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace hokuva
