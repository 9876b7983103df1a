#include "hokuva/render/effects_resolution.h"

#include <algorithm>
#include <cmath>

namespace hokuva {

namespace {

// Slower than the budget by this much: coarser. A display's refresh keeps a
// frame from coming sooner than the budget, so only this counts as slow.
constexpr double too_slow = 1.1;
// Within the budget by this much, a finer level is worth trying.
constexpr double fast_enough = 1.05;

}  // namespace

void effects_resolution_t::change(std::size_t level) {
  m_level = level;
  m_frames = 0;
}

void effects_resolution_t::add_frame(double cost_ms) {
  if (!std::isfinite(cost_ms) || cost_ms < 0.0) return;
  m_recent[m_frames % s_window] = cost_ms;
  ++m_frames;
  // A full window since the last change before anything is decided.
  if (m_frames < s_window) return;
  double sorted[s_window];
  std::copy(m_recent, m_recent + s_window, sorted);
  std::nth_element(sorted, sorted + s_window / 2, sorted + s_window);
  const double median = sorted[s_window / 2];
  if (median > too_slow * m_budget) {
    if (m_level + 1 < s_levels) {
      // A finer level just tried and too slow: wait longer before the next try.
      if (m_tried_finer) m_patience = std::min(2 * m_patience, s_longest_patience);
      m_tried_finer = false;
      change(m_level + 1);
    }
    return;
  }
  if (m_level > 0 && m_frames >= m_patience && median <= fast_enough * m_budget) {
    m_tried_finer = true;
    change(m_level - 1);
  } else if (m_tried_finer && m_frames >= m_patience) {
    // The finer level held: it is the level now.
    m_tried_finer = false;
  }
}

void effects_resolution_t::still() {
  change(0);
  m_patience = s_first_patience;
  m_tried_finer = false;
}

}  // namespace hokuva
