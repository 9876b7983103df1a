#pragma once
// The resolution at which the viewer draws a look's glow, bloom, smoke and
// its stars' halos and trails, chosen frame by frame from what the frames
// before cost, to hold a frame rate: lower while frames take longer than
// the budget, higher again once they keep well inside it. Star cores are always drawn at full resolution;
// a still picture (paused) at full resolution throughout. It is fed costs,
// so a test drives it with costs of its own.
#include <cstddef>

namespace hokuva {

class effects_resolution_t {
 public:
  // The shares of the picture's width and height it chooses among, full first.
  // Below half the glow would read as blocks.
  static constexpr float s_scales[] = {1.0f, 0.75f, 0.5f};
  static constexpr std::size_t s_levels = sizeof(s_scales) / sizeof(s_scales[0]);

  // A budget of budget_ms a frame: 60 frames a second by default.
  explicit effects_resolution_t(double budget_ms = 1000.0 / 60.0) : m_budget(budget_ms) {}

  // The share of the picture's width and height for the next frame.
  float scale() const { return s_scales[m_level]; }
  // The time from the last frame's start to this one's, in milliseconds,
  // while the show plays: what a frame at the current scale costs.
  void add_frame(double cost_ms);
  // The picture holds still (paused, or drawn once): full resolution, and
  // the frames before no longer count.
  void still();

 private:
  void change(std::size_t level);

  double m_budget;
  std::size_t m_level = 0;
  // The costs of the last frames, a ring, and the frames seen since the
  // last change; the choice goes by their median, which one slow frame
  // does not move.
  static constexpr int s_window = 8;
  double m_recent[s_window] = {};
  int m_frames = 0;
  // Frames to wait at a level before trying a finer one; doubled each time
  // a finer one proved too slow, so the choice settles instead of flickering.
  int m_patience = s_first_patience;
  bool m_tried_finer = false;
  static constexpr int s_first_patience = 30;
  static constexpr int s_longest_patience = 960;
};

}  // namespace hokuva
