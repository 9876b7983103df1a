#pragma once
// Plays a compiled script's recipes: at each show time only the shots alive
// then have stars, made from their recipes when they launch and let go when
// they burn out, so memory follows the shells in the sky, not the show's
// length. The points, their order and the sounds due are those of the whole
// show made at once (make_show), evaluated the same way, while time runs
// forward; a seek sounds only the shots alive where it lands.
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show/evaluate_pool.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"
#include "hokuva/script/shell_recipe.h"
#include "hokuva/show/show_physics.h"

namespace hokuva {

class recipe_player_t final : public playable_show_t {
 public:
  // Recipes in firing order (a compiled script's shells); launch points are
  // raised for playing as the players raise a show's.
  explicit recipe_player_t(std::vector<shell_recipe_t> recipes);
  ~recipe_player_t() override;
  recipe_player_t(recipe_player_t&&) noexcept;
  recipe_player_t& operator=(recipe_player_t&&) noexcept;

  step_result_t evaluate(float t, std::vector<primitive_t>& out) override;
  void motion(float t, std::vector<motion_t>& out) override;
  // Nothing drawn and no recipe still to launch.
  bool should_restart(float t, std::size_t points) const override;
  std::size_t capacity() const override { return 0; }
  // The bursts of the shots launched within burst_memory and their longest
  // life before t, made with their stars (and kept while in that window).
  const std::vector<burst_t>& bursts(float t) override;
  float ground() const override { return m_ground; }
  // Made shot by shot, as for_each_shell.
  show_bounds_t bounds() const override;
  // Made shot by shot: costs the time of making every star once.
  void for_each_shell(const std::function<void(const firework_t&)>& visit) const override;
  void rearm() override;
  void skip_sounds_before(float t) override;
  // The shots launched within their longest life before `from` are made
  // (and their sounds kept with their bursts) to say.
  void for_each_sound(float from, float to,
                      const std::function<void(float t, const libgr::position3_t& at)>& visit) override;
  // A shot's launch and its effect time (the burst the designer cued).
  void for_each_launch(const std::function<void(float launch, float burst)>& visit) const override;

  // Up to `threads` threads (the caller's included) share the shots of a
  // frame of more than `points` points; the default is the usable cores,
  // at most 8. The points are the same on any count.
  void set_threads(unsigned threads, std::size_t points = parallel_points);
  static constexpr std::size_t parallel_points = evaluator_t::parallel_points;

  // A shot with its stars made (the player's own).
  struct alive_t;

  // How many shots have stars made now.
  std::size_t alive() const { return m_alive.size(); }
  const std::vector<shell_recipe_t>& recipes() const { return m_recipes; }

 private:
  struct shot_events_t;
  // The alive list at t; the shots new in it are made by make_if_new.
  void follow(float t);
  void make_if_new(alive_t& a) const;
  // The bursts and sounds of shot i, made once while it is in a window.
  const shot_events_t& events(std::size_t i);
  std::size_t first_begin_at_or_after(double t) const;
  // Whether this frame is shared over the threads: the last one was big.
  bool shared() const;
  // task(context, i) for every i below count: on the pool when shared(),
  // else on the caller.
  void run_tasks(std::size_t count, void (*task)(void* context, unsigned i, unsigned thread), void* context);

  std::vector<shell_recipe_t> m_recipes;
  double m_longest = 0.0;      // the longest time a recipe draws
  float m_last_launch = 0.0f;  // of the last recipe, as a shell's float launch
  std::vector<std::unique_ptr<alive_t>> m_alive;  // in recipe order
  unsigned m_threads;
  std::size_t m_parallel_points = parallel_points;
  std::size_t m_last_points = 0;  // of the last frame evaluated
  std::unique_ptr<evaluate_pool_t> m_pool;
  float m_ground = launch_raise;
  // Where a jump last landed: the sounds before it count as heard.
  float m_heard_before = -std::numeric_limits<float>::infinity();
  // Bursts and sounds of the shots bursts() and for_each_sound() look at.
  std::map<std::size_t, shot_events_t> m_events;
  std::size_t m_burst_first = 0, m_burst_last = 0;
  std::vector<burst_t> m_bursts;
};

}  // namespace hokuva
