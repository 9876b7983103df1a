#include "night_look.h"

#include <algorithm>

namespace hokuva {

namespace {

// Above this share of the picture near light, tone-mapping it all costs
// less than copying the sky around the parts and drawing them one by one.
constexpr double most_of_the_picture = 2.0 / 3.0;

}  // namespace

night_look_t::night_look_t(const night_settings_t& settings) : m_settings(settings) {}

night_look_t::~night_look_t() {
  if (gl_context_current()) destroy();
}

void night_look_t::init(std::size_t capacity) {
  if (m_init) return;
  m_sprites.init(capacity);
  m_tonemap.init();
  m_init = true;
}

void night_look_t::update(const primitive_t* points, const motion_t* motion, std::size_t count) {
  m_sprites.update(points, motion, count);
  m_points.assign(points, points + count);
  if (motion)
    m_motion.assign(motion, motion + count);
  else
    m_motion.clear();
}

// The target keeps the light of every frame until the exposure ends.
void night_look_t::begin_exposure(int, int) {
  m_exposing = true;
  m_fresh = true;
}

void night_look_t::end_exposure() { m_exposing = false; }

night_region_t night_look_t::light_region(const frame_input_t& frame, bool fresh) {
  night_region_t light;
  light.reset(frame.width, frame.height);
  if (m_settings.only_near_light) {
    const std::size_t count = std::min(frame.count, m_points.size());
    light.mark_stars(m_points.data(), m_motion.size() >= count ? m_motion.data() : nullptr, count, frame, m_settings);
  } else {
    light.mark_all();
  }
  if (!fresh) light.add(m_light);
  m_light = light;
  return light;
}

// Clears the scene if the last frame put light in it: all of it, which
// costs the rasteriser less than clearing only where the light went.
void night_look_t::clear_scene(bool resized) {
  if (resized || m_light.width() != m_scene.width() || m_light.height() != m_scene.height() || !m_light.empty())
    m_scene.clear();
}

void night_look_t::render(const frame_input_t& frame) {
  if (!m_init || frame.width <= 0 || frame.height <= 0) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const bool resized = m_scene.resize(frame.width, frame.height);
  const bool fresh = !m_exposing || m_fresh || resized;
  if (fresh) {
    clear_scene(resized);
    m_bloom.begin(frame.width, frame.height);
  }
  m_fresh = false;
  const night_region_t light = light_region(frame, fresh);
  const night_region_t lit = light.widened(night_bloom_t::s_reach_cells);
  const bool glows = night_bloom_t::fits(frame.width, frame.height);
  // Only the parts near light are drawn, the rest is the sky kept aside,
  // made once the camera has held still for a frame: while it moves, the
  // whole picture.
  const night_sky_key_t sky{frame.width, frame.height, frame.model, frame.projection, frame.ground, m_settings.exposure};
  bool in_parts = glows && lit.share() <= most_of_the_picture;
  if (in_parts && !m_tonemap.has_sky(sky)) {
    if (sky == m_last_sky)
      m_tonemap.make_sky(m_bloom.sky_share(frame.model, frame.projection), sky);
    else
      in_parts = false;
  }
  m_last_sky = sky;

  // Without light the stars would add nothing, and the picture is the sky.
  const bool dark = in_parts && light.empty();
  m_scene.bind();
  GLuint bloom = 0;
  if (!dark) {
    m_sprites.draw(frame, m_settings);
    // The rasteriser draws the stars while their glow is worked out.
    glFlush();
    const std::size_t count = std::min(frame.count, m_points.size());
    m_bloom.add(m_points.data(), m_motion.size() >= count ? m_motion.data() : nullptr, count, frame, m_settings);
    m_bloom.spread(frame.model, frame.projection);
    bloom = m_bloom.upload();
  }

  glBindFramebuffer(GL_FRAMEBUFFER, frame.target);
  glViewport(0, 0, frame.width, frame.height);
  if (in_parts) {
    m_tonemap.copy_sky(frame.target, lit.complement().rectangles());
    const std::vector<pixel_rect_t> parts = lit.rectangles();
    m_tonemap.draw(m_scene.texture(), bloom, m_settings.bloom_strength, m_settings.exposure, frame.model,
                   frame.projection, frame.ground, &parts);
  } else {
    m_tonemap.draw(m_scene.texture(), bloom, m_settings.bloom_strength, m_settings.exposure, frame.model,
                   frame.projection, frame.ground);
  }
}

void night_look_t::destroy() {
  if (!m_init) return;
  m_tonemap.destroy();
  m_bloom.destroy();
  m_sprites.destroy();
  m_scene.destroy();
  m_init = false;
}

}  // namespace hokuva
