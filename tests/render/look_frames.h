#pragma once
// Frames of a look drawn off screen through the viewer's camera: a show
// evaluated at a show time, with its motion, into an 8-bit framebuffer.
#include <memory>
#include <optional>
#include <vector>

#include "gl_extloader.h"
#include "hokuva/show/firework.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/look.h"

namespace render_test {

class look_frames {
 public:
  look_frames(const char* look, int width, int height);
  ~look_frames();
  look_frames(const look_frames&) = delete;
  look_frames& operator=(const look_frames&) = delete;

  // The built-in show with its launch points raised, as the viewer plays it.
  static std::vector<hokuva::firework_t> builtin_show();
  // The show at show time t, one frame lasting dt; bottom row first.
  std::vector<unsigned char> at(std::vector<hokuva::firework_t>& show, float t, float dt = 1.0f / 60.0f);
  // These points as seen by the viewer's camera, without motion.
  std::vector<unsigned char> still(const std::vector<hokuva::primitive_t>& points);
  hokuva::look_t& look() { return *m_look; }
  // Frames from now on seen through this camera instead of the viewer's.
  void use_camera(const hokuva::camera_t& camera);
  hokuva::frame_input_t frame(std::size_t count, float dt) const;
  GLuint fbo() const { return m_fbo; }
  std::vector<unsigned char> read() const;

 private:
  int m_width, m_height;
  std::unique_ptr<hokuva::look_t> m_look;
  GLuint m_fbo = 0;
  GLuint m_texture = 0;
  std::optional<hokuva::camera_t> m_camera;
};

}  // namespace render_test
