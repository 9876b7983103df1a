#pragma once
// A shot's stars as the recipe player draws them: the show model's stars
// without trail sparks, each star's flicker a function of show time and its
// trail made from its own past path, in closed form at any show time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hokuva/script/shell_recipe.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/point_looks.h"
#include "star_traits.h"

namespace hokuva {

// The shells of a recipe made for playing (launch points unraised); false
// as make_shells.
bool make_playing_shells(const shell_recipe_t& recipe, std::vector<firework_t>& out);

// The trails of a shot's stars: each star's trail from its youngest point
// (the star itself while it burns) back along the path it flew, for as long
// as its trail glows, fading with age to nothing.
class star_trails_t {
 public:
  star_trails_t();
  ~star_trails_t();
  star_trails_t(star_trails_t&&) noexcept;
  star_trails_t& operator=(star_trails_t&&) noexcept;

  // The stars of shells (raised for playing): their burn and traits, and
  // those that leave a trail.
  void reset(const std::vector<firework_t>& shells);
  // The points the evaluation of the shells gave at t, `heads` of them: each
  // star's flicker applied to its colour, and (when looks is not null) one
  // look record a point appended to looks.
  void heads(float t, primitive_t* heads, std::size_t count, std::vector<point_look_t>* looks) const;
  // Appends the points of their trails at t, star after star, with their
  // looks and motions.
  void at(float t, std::vector<primitive_t>& points, std::vector<point_look_t>& looks,
          std::vector<motion_t>& motion);

 private:
  struct trailing_t {
    float launchtime, bursttime;  // its shell's
    libgr::position3_t burst;
    libgr::direction3_t velocity;
    float drag, life;       // its body's damping and burn
    std::uint32_t traits;   // in m_traits: the same for a group's stars
    std::uint32_t number;   // among its shot's stars, for its glitter
  };
  // Every shell and star as the heads walk them, kept flat: a star's body
  // rule durations in m_burns, its traits in m_traits (UINT32_MAX: no body).
  struct shell_t {
    float launchtime, bursttime;
    std::uint32_t star_begin, star_end;
  };
  struct head_t {
    std::uint32_t burn_begin, burn_count, traits;
  };
  std::uint32_t add_traits(const star_traits_t& traits);
  std::vector<shell_t> m_shells;
  std::vector<head_t> m_heads;
  std::vector<float> m_burns;
  std::vector<star_traits_t> m_traits;
  std::vector<trailing_t> m_stars;
  struct trail_times_t;
  std::unique_ptr<trail_times_t> m_times;  // kept from star to star and frame to frame
};

}  // namespace hokuva
