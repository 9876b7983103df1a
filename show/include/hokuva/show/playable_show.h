#pragma once
// A show as every player plays it, whatever holds it: evaluated at show
// times, with what a look and a camera need. A show file or built-in show
// is held whole (fixed_show_t); a script's recipes make the stars of the
// shots alive at a time only (recipe_player_t in script/).
#include <cstddef>
#include <functional>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/point_looks.h"
#include "hokuva/show/show_bounds.h"

namespace hokuva {

class playable_show_t {
 public:
  virtual ~playable_show_t();
  // Clears out and appends the points visible at t; the sounds due.
  virtual step_result_t evaluate(float t, std::vector<primitive_t>& out) = 0;
  // One motion a point of evaluate() at the same t, in the same order.
  virtual void motion(float t, std::vector<motion_t>& out) = 0;
  // One look record a point of evaluate() at the same t, in the same order;
  // `points` is how many it gave. A show held whole has stars without
  // trails of their own or flicker of their own: each point a head.
  virtual void looks(float t, std::size_t points, std::vector<point_look_t>& out);
  // Whether a frame of `points` points at t ends the show.
  virtual bool should_restart(float t, std::size_t points) const = 0;
  // The most points a frame can draw, or 0 when that is not known before
  // playing (the looks then grow as frames need).
  virtual std::size_t capacity() const = 0;
  // The bursts a look lights the sky with at t: every one that has burst
  // within burst_memory seconds before t, in launch order (more may come).
  virtual const std::vector<burst_t>& bursts(float t) = 0;
  // The height of the lowest launch point.
  virtual float ground() const = 0;
  // The bounds of the whole show.
  virtual show_bounds_t bounds() const = 0;
  // Hands every shell of the show to visit in show order, launch points
  // raised; a show that makes its shells makes them one shot at a time.
  virtual void for_each_shell(const std::function<void(const firework_t&)>& visit) const = 0;

  // Every shell re-armed, as at the start: each launch and burst sounds again.
  virtual void rearm() = 0;
  // After a jump to t: the launches and bursts before t are taken as heard.
  virtual void skip_sounds_before(float t) = 0;
  // Every launch (at its launch point) and burst (where the shell is then)
  // with its show time in [from, to], in show order.
  virtual void for_each_sound(float from, float to,
                              const std::function<void(float t, const libgr::position3_t& at)>& visit) = 0;
  // The launch and burst times the timeline marks, in show order.
  virtual void for_each_launch(const std::function<void(float launch, float burst)>& visit) const = 0;
};

// The launched and exploded flags of a shell after a jump to t: set for
// the launch and the burst already past, with the evaluation's comparisons.
inline void skip_sounds_before(firework_t& f, float t) {
  f.launched = f.launchtime < t;
  f.exploded = f.launched && !(f.bursttime >= t - f.launchtime);
}

// Longer than any look keeps a burst's light or smoke.
inline constexpr float burst_memory = 120.0f;

// A show held whole, launch points raised: the viewer's own show. reset()
// again after the shells change; the shells' launch and burst flags are
// the evaluation's, as they always were.
class fixed_show_t final : public playable_show_t {
 public:
  explicit fixed_show_t(std::vector<firework_t>& show) : m_show(show) { reset(); }
  void reset();
  evaluator_t& evaluator() { return m_evaluator; }

  step_result_t evaluate(float t, std::vector<primitive_t>& out) override {
    return m_evaluator.evaluate(m_show, t, out);
  }
  void motion(float t, std::vector<motion_t>& out) override { evaluate_motion(m_show, t, out); }
  bool should_restart(float t, std::size_t points) const override { return m_evaluator.should_restart(t, points); }
  std::size_t capacity() const override { return m_capacity; }
  const std::vector<burst_t>& bursts(float) override { return m_bursts; }
  float ground() const override { return ground_height(m_show); }
  show_bounds_t bounds() const override { return compute_show_bounds(m_show); }
  void for_each_shell(const std::function<void(const firework_t&)>& visit) const override {
    for (const firework_t& f : m_show) visit(f);
  }
  void rearm() override;
  void skip_sounds_before(float t) override;
  void for_each_sound(float from, float to,
                      const std::function<void(float t, const libgr::position3_t& at)>& visit) override;
  void for_each_launch(const std::function<void(float launch, float burst)>& visit) const override;

 private:
  std::vector<firework_t>& m_show;
  evaluator_t m_evaluator;
  std::size_t m_capacity = 0;
  std::vector<burst_t> m_bursts;
};

// The bounds of a show handed over shot by shot: each shot's bounds
// merged, the same as the whole show's.
show_bounds_t merged_bounds(const show_bounds_t& a, const show_bounds_t& b);

}  // namespace hokuva
