#pragma once
// The classic look: flat sprites with maximum blending over the clear
// colour, and long exposure through an accumulation texture shown by the
// textured-quad pass.
#include "hokuva/render/draw.h"
#include "hokuva/render/look.h"
#include "hokuva/render/texture.h"

namespace hokuva {

// What the classic look draws with: the viewer's renderer objects and
// variables, or ones the look keeps itself.
struct classic_state_t {
  draw_t& draw;
  texture_t& texture;
  GLuint& fbo;
  GLuint& fbotex;
  const int& offsetfactor;
  const int& offsetunit;
};

class classic_look_t final : public look_t {
 public:
  // Keeps its own renderer objects, with a polygon offset of 0.
  classic_look_t();
  explicit classic_look_t(const classic_state_t& state);
  ~classic_look_t() override;
  classic_look_t(const classic_look_t&) = delete;
  classic_look_t& operator=(const classic_look_t&) = delete;

  look_kind_t kind() const override { return look_kind_t::classic; }
  void init(std::size_t capacity) override;
  void update(const primitive_t* points, const motion_t* motion, std::size_t count) override;
  void begin_exposure(int w, int h) override;
  void end_exposure() override;
  bool exposing() const override { return m_exposing; }
  // Clears the target to the current clear colour (unless exposing) and
  // draws; the exposure path ends with the target bound again.
  void render(const frame_input_t& frame) override;

 private:
  struct owned_t;
  void bind_target();
  void show_exposure(GLuint target);

  std::unique_ptr<owned_t> m_owned;
  classic_state_t m_state;
  bool m_exposing = false;
};

}  // namespace hokuva
