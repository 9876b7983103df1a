/*
 * Draws a frame in three steps: sprites into an off-screen scene, bloom from that scene, then both
 * tone-mapped into the caller's target. During an exposure the scene is not cleared between
 * frames, so light adds up. init must come before render, which otherwise draws nothing.
 */
#include "hokuva/night_look.h"

namespace hokuva {

night_look_t::night_look_t(const night_settings_t& settings) : m_settings(settings) {}

night_look_t::~night_look_t() {
  // GL objects can be deleted only while a context is current.
  if (gl_context_current()) destroy();
}

void night_look_t::init(std::size_t capacity) {
  // A second init does nothing until destroy, so its capacity is ignored.
  if (m_init) return;
  m_sprites.init(capacity);
  m_bloom.init();
  m_tonemap.init();
  m_init = true;
}

void night_look_t::update(const primitive_t* points, const motion_t* motion, std::size_t count) {
  m_sprites.update(points, motion, count);
}

// The target keeps the light of every frame until the exposure ends.
void night_look_t::begin_exposure(int, int) {
  m_exposing = true;
  m_fresh = true;
}

void night_look_t::end_exposure() { m_exposing = false; }

void night_look_t::render(const frame_input_t& frame) {
  if (!m_init || frame.width <= 0 || frame.height <= 0) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // A resized scene has lost its picture, so it is cleared even in the middle of an exposure.
  if (m_scene.resize(frame.width, frame.height)) m_fresh = true;
  m_scene.bind();
  if (!m_exposing || m_fresh) {
    // Not glClear: the caller's clear colour stays as it was.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, none);
    m_fresh = false;
  }
  m_sprites.draw(frame, m_settings);
  const GLuint bloom = m_bloom.apply(m_scene.texture(), frame.width, frame.height, frame.model, frame.projection, frame.ground);

  // The scene was the bound framebuffer until now; the last step goes to the caller's.
  glBindFramebuffer(GL_FRAMEBUFFER, frame.target);
  glViewport(0, 0, frame.width, frame.height);
  m_tonemap.draw(m_scene.texture(), bloom, m_settings.bloom_strength, m_settings.exposure, frame.model,
                 frame.projection, frame.ground);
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
