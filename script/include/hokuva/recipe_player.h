#pragma once
// Plays a compiled script's recipes: at each show time only the shots alive
// then have stars, made from their recipes when they launch and let go when
// they burn out, so memory follows the shells in the sky, not the show's
// length. The points, their order and the sounds due are those of the whole
// show made at once (make_show), evaluated the same way, while time runs
// forward; a seek sounds only the shots alive where it lands.
#include <cstddef>
#include <memory>
#include <vector>

#include "hokuva/evaluate.h"
#include "hokuva/evaluate_motion.h"
#include "hokuva/firework.h"
#include "hokuva/shell_recipe.h"

namespace hokuva {

class recipe_player_t {
 public:
  // Recipes in firing order (a compiled script's shells); launch points are
  // raised for playing as the players raise a show's.
  explicit recipe_player_t(std::vector<shell_recipe_t> recipes);
  ~recipe_player_t();
  recipe_player_t(recipe_player_t&&) noexcept;
  recipe_player_t& operator=(recipe_player_t&&) noexcept;

  // Clears out and appends the visible points at t; the sounds due.
  step_result_t evaluate(float t, std::vector<primitive_t>& out);
  // One motion a point of evaluate() at the same t, in the same order.
  void motion(float t, std::vector<motion_t>& out);
  // Whether a frame of `points` points at t ends the show: nothing drawn
  // and no recipe still to launch.
  bool should_restart(float t, std::size_t points) const;

  // How many shots have stars made now.
  std::size_t alive() const { return m_alive.size(); }
  const std::vector<shell_recipe_t>& recipes() const { return m_recipes; }

 private:
  struct alive_t;
  void follow(float t);

  std::vector<shell_recipe_t> m_recipes;
  double m_longest = 0.0;      // the longest time a recipe draws
  float m_last_launch = 0.0f;  // of the last recipe, as a shell's float launch
  std::vector<std::unique_ptr<alive_t>> m_alive;  // in recipe order
  std::vector<primitive_t> m_points;
  std::vector<motion_t> m_motion;
};

}  // namespace hokuva
