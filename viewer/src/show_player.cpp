/*
 * Plays a show by stepping it to a time and drawing the result through the look on screen. A step
 * feeds the current look and measures the frame's length, which the following draw passes on with
 * the view. Looks are made when first chosen and kept in slots that match the order of look_names.
 */
#include "show_player.h"

#include <algorithm>

namespace hokuva {

show_player_t::show_player_t()
    : m_show(std::make_unique<fixed_show_t>(m_fireworks)), m_looks(look_names().size()) {
  m_looks.front() = make_look(look_names().front());
  m_look = m_looks.front().get();
}

void show_player_t::take_show(opened_show_t show, std::optional<show_bounds_t> bounds) {
  if (show.shells) {
    // The fixed show is made again over the shells where the player keeps them.
    show.play.reset();
    m_fireworks = std::move(*show.shells);
    m_show = std::make_unique<fixed_show_t>(m_fireworks);
  } else {
    // The old show is replaced before the shells are cleared, since it may be a fixed show built
    // over m_fireworks.
    m_show = std::move(show.play);
    m_fireworks.clear();
  }
  m_frame.reset(*m_show);
  m_bounds = bounds ? *bounds : m_show->bounds();
}

step_result_t show_player_t::step(float t) {
  const step_result_t result = m_frame.step(*m_show, t, *m_look);
  // A step back, a jump or a long stall is no frame's motion.
  if (t > m_lastt && t - m_lastt < 0.5f) m_framedt = t - m_lastt;
  // Recorded even after a jump: going from 10 s to 60 s keeps the old m_framedt, and the next step
  // is measured from 60 s.
  m_lastt = t;
  return result;
}

void show_player_t::draw(const frame_view_t& view) {
  frame_view_t v = view;
  v.dt = m_framedt;
  m_frame.draw(*m_look, v);
}

look_t* show_player_t::made_look(std::string_view name) const {
  const std::vector<std::string_view> names = look_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return m_looks[i].get();
  // Null means an unknown name here, but a look not made yet above; select_look searches the names
  // to tell them apart.
  return nullptr;
}

// A look taking over while Shift is held starts an exposure of its own.
void show_player_t::select_look(std::string_view name, float t, bool exposure, int width, int height) {
  if (name == m_look->name()) return;
  look_t* next = made_look(name);
  if (!next) {
    const std::vector<std::string_view> names = look_names();
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) return;
    std::unique_ptr<look_t>& made = m_looks[static_cast<std::size_t>(at - names.begin())];
    made = make_look(name);
    made->init(m_frame.capacity());
    // A look made late has missed earlier set_site calls, so it gets the stored site.
    made->set_site(m_site);
    next = made.get();
  }
  if (exposure) m_look->end_exposure();
  m_look = next;
  if (exposure) m_look->begin_exposure(width, height);
  m_frame.upload(*m_show, t, *m_look);
}

void show_player_t::size_look() { m_look->init(m_frame.capacity()); }

void show_player_t::set_site(const site_settings_t& site) {
  m_site = site;
  for (const std::unique_ptr<look_t>& look : m_looks)
    if (look) look->set_site(m_site);
}

}  // namespace hokuva
