// The player: the show as it plays, its frame step and the looks it is
// drawn through, in the registry's order. A new show comes in through one
// function, whether it was read at the start, by the big show's worker or
// compiled from a saved script.
#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "hokuva/render/look.h"
#include "hokuva/render/show_frame.h"
#include "hokuva/script/open_show.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"
#include "hokuva/show/show_bounds.h"

namespace hokuva {

class show_player_t {
 public:
  // Nothing to play until a show is in; the default look is made at once.
  show_player_t();
  show_player_t(const show_player_t&) = delete;
  show_player_t& operator=(const show_player_t&) = delete;

  // Plays show from now on, its shells (if it holds them) moved into
  // m_fireworks; its bounds are worked out here unless the caller has them
  // (a reload works them out away from the picture).
  void take_show(opened_show_t show, std::optional<show_bounds_t> bounds = std::nullopt);

  // The show at show time t handed to the look on screen; the sounds due.
  step_result_t step(float t);
  // Whether the last step ends the show (nothing is still to come).
  bool ended(float t) const { return m_frame.should_restart(t); }
  // The look on screen draws the last step.
  void draw(const frame_view_t& view);

  // The look on screen, the one of a name once made (else null), and a
  // change of look, which takes any exposure over; the new look is given
  // the last step's points at t.
  look_t& look() const { return *m_look; }
  look_t* made_look(std::string_view name) const;
  void select_look(std::string_view name, float t, bool exposure, int width, int height);
  // Sizes the look on screen for the most points a frame of the show draws.
  void size_look();
  // The site as every look draws it, from now on.
  void set_site(const site_settings_t& site);

  std::vector<firework_t> m_fireworks;
  // The show as it plays: m_fireworks held whole, or a script's recipes
  // (m_fireworks then stays empty).
  std::unique_ptr<playable_show_t> m_show;
  // The frame step over the show: evaluation, motion, upload, drawing.
  show_frame_t m_frame;
  // Where the show draws over its whole time, computed once per show.
  show_bounds_t m_bounds;
  // Show seconds between the last two steps: the length of motion streaks.
  float m_framedt = 1.0f / 60.0f;
  float m_lastt = 0.0f;
  // The script's water and wind, for the night look.
  site_settings_t m_site;

 private:
  // One a registry row, made when first shown; m_look is the one on screen.
  std::vector<std::unique_ptr<look_t>> m_looks;
  look_t* m_look = nullptr;
};

}  // namespace hokuva
