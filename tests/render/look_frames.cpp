/*
 * Draws a look into a texture behind a framebuffer and hands the pixels back as bytes. A show is
 * first evaluated into points and motion, which go to the look's update; render then draws them
 * with the camera and size from frame(), and read() fetches the result. Ready-made points skip the
 * evaluation. An OpenGL context with loaded entry points must be current from construction to
 * destruction.
 */
#include "look_frames.h"

#include "hokuva/render/show_frame.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/sample.h"
#include "libgr/projection.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/view_projection.h"

namespace render_test {

look_frames::look_frames(const char* look, int width, int height)
    : m_width(width), m_height(height), m_look(hokuva::make_look(look)) {
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // The null pointer allocates the storage without filling it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &m_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_texture, 0);
  // Viewport and clear colour belong to the context, and neither at() nor still() sets them again
  // itself.
  glViewport(0, 0, width, height);
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  m_look->init(1);
}

look_frames::~look_frames() {
  // The look goes first, while its render target still exists; left to the member's own
  // destructor, it would outlive the framebuffer and texture.
  m_look.reset();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &m_fbo);
  glDeleteTextures(1, &m_texture);
}

std::vector<hokuva::firework_t> look_frames::builtin_show() {
  std::vector<hokuva::firework_t> show;
  hokuva::makesusuki(show);
  hokuva::raise_for_playing(show);
  return show;
}

// Leaves time and bursts at their defaults; at() fills them in afterwards.
hokuva::frame_input_t look_frames::frame(std::size_t count, float dt) const {
  hokuva::frame_input_t f;
  f.count = count;
  f.model = hokuva::camera_t::specified().model_matrix();
  f.projection = libgr::getPerspectiveMatrix(*hokuva::diagonal_projection(m_width, m_height));
  if (m_camera) {
    f.model = m_camera->model_matrix();
    f.projection = libgr::getPerspectiveMatrix(*m_camera->projection(m_width, m_height));
  }
  f.width = m_width;
  f.height = m_height;
  f.dt = dt;
  f.target = m_fbo;
  return f;
}

std::vector<unsigned char> look_frames::read() const {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(m_width) * m_height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  // Rows must be packed without padding to fit the buffer: at an alignment of 8, a row of 3 pixels
  // would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<unsigned char> look_frames::at(std::vector<hokuva::firework_t>& show, float t, float dt) {
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  hokuva::evaluate_literal(show, t, points);
  hokuva::evaluate_motion(show, t, motion);
  // One count serves both arrays, so motion needs an entry for each point.
  m_look->update(points.data(), motion.data(), points.size());
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  const std::vector<hokuva::burst_t> bursts = hokuva::show_bursts(show);
  hokuva::frame_input_t f = frame(points.size(), dt);
  f.time = t;
  // The frame only points at bursts, so the vector has to live until render returns.
  f.bursts = &bursts;
  m_look->render(f);
  return read();
}

void look_frames::use_camera(const hokuva::camera_t& camera) { m_camera = camera; }

std::vector<unsigned char> look_frames::still(const std::vector<hokuva::primitive_t>& points) {
  m_look->update(points.data(), nullptr, points.size());
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  m_look->render(frame(points.size(), 0.0f));
  return read();
}

}  // namespace render_test
