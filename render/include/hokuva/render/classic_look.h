#pragma once
// The classic look: flat sprites with maximum blending over the clear
// colour, and long exposure through an accumulation texture shown by the
// textured-quad pass.
#include "hokuva/render/draw.h"
#include "hokuva/render/look.h"
#include "hokuva/render/texture.h"

namespace hokuva {

class classic_look_t final : public look_t {
 public:
  classic_look_t();
  ~classic_look_t() override;
  classic_look_t(const classic_look_t&) = delete;
  classic_look_t& operator=(const classic_look_t&) = delete;

  void init(std::size_t capacity) override;
  void update(const primitive_t* points, const motion_t* motion, std::size_t count) override;
  void begin_exposure(int w, int h) override;
  void end_exposure() override;
  bool exposing() const override { return m_exposing; }
  // Clears the target to the current clear colour (unless exposing) and
  // draws; the exposure path ends with the target bound again.
  void render(const frame_input_t& frame) override;
  // The long exposure's framebuffer and accumulation texture, for tests
  // that look at them or spoil them.
  GLuint& exposure_framebuffer() { return m_fbo; }
  GLuint& exposure_texture() { return m_fbotex; }

 private:
  void bind_target();
  void show_exposure(GLuint target);

  // The sprite pass, the textured-quad pass and the exposure's framebuffer.
  draw_t m_draw;
  texture_t m_texture;
  GLuint m_fbo = 0;
  GLuint m_fbotex = 0;
  bool m_exposing = false;
};

}  // namespace hokuva
