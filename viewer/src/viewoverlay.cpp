// The overlay of the viewer window: what it shows and what its timeline does.
#include "hokuva/crew/timecode.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

// Each launch adds two marks, flagged false for the launch and true for its burst. A show whose
// bounds hold nothing gets a timeline of length 0.
void ViewWindow::set_overlay_timeline() {
  std::vector<timeline_mark_t> marks;
  m_player.m_show->for_each_launch([&](float launch, float burst) {
    marks.push_back({launch, false});
    marks.push_back({burst, true});
  });
  m_overlay.set_timeline(std::move(marks), m_player.m_bounds.any ? m_player.m_bounds.end : 0.0f);
}

void ViewWindow::toggle_overlay() {
  m_overlay.toggle(window());
  manager().PostRedisplay();
}

std::string ViewWindow::overlay_timecode(double show_seconds) const {
  if (m_timecode_fps <= 0.0) return {};
  // The label counts from the lead-in: 2.5 s into a show with a 10 s lead-in reads as 12.5 s.
  return timecode_label(show_seconds + m_lead_in, m_timecode_fps);
}

// Gathers the text from the last step's time, not a fresh clock reading, so it agrees with the
// points counted beside it.
overlay_state_t ViewWindow::overlay_state() const {
  overlay_state_t state;
  state.showtime = m_showtime / 1000000.0f;
  state.paused = m_clock.paused();
  state.speed = m_clock.speed();
  state.look = m_player.look().name();
  state.points = m_player.m_frame.points().size();
  state.message = m_script_error;
  state.timecode = overlay_timecode(state.showtime);
  const recording_t& r = m_recording;
  if (r.beats)
    if (const beat_t* b = beat_at_or_before(*r.beats, state.showtime - r.music_start))
      state.beat = bar_beat_text(*b);
  if (const std::string summary = r.summary(); !summary.empty()) state.lines.push_back(summary);
  if (!r.told.empty()) state.lines.push_back(r.told);
  // The safety warnings stay in sight while the script has them.
  constexpr std::size_t shown = 3;
  for (std::size_t i = 0; i < m_safety_warnings.size() && i < shown; ++i) state.lines.push_back(m_safety_warnings[i]);
  // Five warnings give three lines and then "and 2 more safety warnings".
  if (m_safety_warnings.size() > shown)
    state.lines.push_back("and " + std::to_string(m_safety_warnings.size() - shown) + " more safety warnings");
  return state;
}

void ViewWindow::draw_overlay() { m_overlay.draw(overlay_state()); }

}  // namespace hokuva
