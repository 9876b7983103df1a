// The OpenGL side of a render: an EGL context of the picture's size, the
// look, the camera and the evaluation, drawing frame after frame and
// reading each back through pixel-buffer objects while the next is drawn.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "egl_context.h"
#include "hokuva/render/look.h"
#include "hokuva/render/show_frame.h"
#include "options.h"
#include "readback.h"
#include "render.h"
#include "view.h"

namespace hokuva_render {

class frame_loop_t {
 public:
  frame_loop_t(const plan_t& plan, hokuva::playable_show_t& show) : m_plan(plan), m_show(show) {}

  bool prepare(const options_t& options, std::string& reason);
  // Draws frame i of the plan into the pixel buffer.
  void draw(long i);
  // Whether frame i is one the render keeps (a still with trails draws
  // earlier frames only into its exposure).
  bool kept(long i) const { return !m_plan.still_with_history || i + 1 == drawn_frames(m_plan); }
  // Starts reading the frame just drawn; true when an earlier frame came
  // out into `out` (frames come out in the order they were read).
  bool read_async(std::vector<unsigned char>& out) { return m_readback.read_async(out); }
  bool drain(std::vector<unsigned char>& out) { return m_readback.drain(out); }

 private:
  const plan_t& m_plan;
  hokuva::playable_show_t& m_show;
  egl_context_t m_context;
  readback_t m_readback;
  std::unique_ptr<hokuva::look_t> m_look;
  hokuva::show_frame_t m_frame;
  view_t m_view;
};

}  // namespace hokuva_render
