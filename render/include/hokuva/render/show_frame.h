#pragma once
// One frame of a show, the same in every program that draws one: the
// evaluation at a show time, the points' motion for a look that draws it,
// the upload to the look, and the drawing through the camera's matrices.
// The viewer drives it from its clock, the render tool from frame numbers.
#include <cstddef>
#include <utility>
#include <vector>

#include "gl_extloader.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/render/look.h"
#include "hokuva/show/playable_show.h"
#include "hokuva/show/show_physics.h"
#include "libgr/types.h"

namespace hokuva {

// Where and how big a frame is drawn.
struct frame_view_t {
  libgr::matrix3w_t model{};
  libgr::matrix3w_t projection{};
  int width = 0;
  int height = 0;
  // Show seconds the frame lasts: how long a star's motion streak is.
  float dt = 1.0f / 60.0f;
  // The framebuffer drawn into, which the caller has bound (0: the window's).
  GLuint target = 0;
  // The share of width and height for the look's glow (frame_input_t).
  float effects_scale = 1.0f;
  int offset_factor = 0;
  int offset_unit = 0;
};

class show_frame_t {
 public:
  // A new show, launch points raised: prepares the evaluation and sizes the
  // point list for the most points any frame of it draws.
  void reset(const std::vector<firework_t>& show);
  // The most points a frame of the show draws: what a look is made for.
  std::size_t capacity() const { return m_capacity; }

  // Evaluates the show at t and hands the points to the look; the sounds due.
  step_result_t step(std::vector<firework_t>& show, float t, look_t& look);
  // Hands the points of the last step, at t, to a look just chosen.
  void upload(const std::vector<firework_t>& show, float t, look_t& look);
  // Draws the last step through the look.
  void draw(look_t& look, const frame_view_t& view) const;

  // The same for any show, however it is held (a script's recipes, a show
  // held whole): reset() once, then step() or upload() with the same show.
  void reset(playable_show_t& show);
  step_result_t step(playable_show_t& show, float t, look_t& look);
  void upload(playable_show_t& show, float t, look_t& look);

  // Whether the last step's frame ends the show (nothing is still to come).
  bool should_restart(float t) const {
    return m_playable ? m_playable->should_restart(t, m_points.size()) : m_evaluator.should_restart(t, m_points.size());
  }
  const std::vector<primitive_t>& points() const { return m_points; }
  // Points given by hand in place of a step's, for the next draw.
  void set_points(std::vector<primitive_t> points) { m_points = std::move(points); }
  const std::vector<motion_t>& motion() const { return m_motion; }
  // The height of the lowest launch point.
  float ground() const { return m_ground; }
  // Where and when the show's shells burst, in launch order (a show that
  // makes its shells as it plays: those of the last step's moment).
  const std::vector<burst_t>& bursts() const { return m_playable_bursts ? *m_playable_bursts : m_bursts; }

 private:
  evaluator_t m_evaluator;
  std::vector<primitive_t> m_points;
  // For a look that draws movement; a point on a star's trail carries
  // its line's reach as a negative shell mark (sprite.vert.glsl).
  std::vector<motion_t> m_motion;
  std::vector<point_look_t> m_looks;
  std::vector<burst_t> m_bursts;
  playable_show_t* m_playable = nullptr;
  const std::vector<burst_t>* m_playable_bursts = nullptr;
  float m_time = 0.0f;
  float m_ground = launch_raise;
  std::size_t m_capacity = 0;
};

// The state every frame is drawn over: the grey clear colour, no dithering,
// no depth test. Once, after the context is made.
void set_frame_gl_state();

}  // namespace hokuva
