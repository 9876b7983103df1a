#include "sound_effects.h"

#include <algorithm>
#include <cmath>

#include "libwave/xaudio2.h"
#include "viewglobals.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

constexpr float gravity = -9.8f;
// Full loudness up to this distance, then inverse with distance.
constexpr float reference_distance = 100.0f;
// Sounds due within this much show time are started now behind a lead-in of
// silence, so that they begin to the sample rather than at a later frame.
constexpr float lookahead = 0.1f;
// More show time than this between two frames is a seek, not a slow frame.
constexpr float jump = 0.5f;

struct pending_t {
  float heard_at;  // show time
  libwave::place_t at;
};

std::vector<pending_t> s_pending;
float s_last_t = 0;

bool spatial(const ViewWindow& w) { return w.m_options.sound_model == "spatial"; }

// The shell's point at flight time dt, as the evaluation moves it.
libwave::place_t shell_at(const firework_t& f, float dt) {
  const float d = std::pow(f.drag, dt);
  return {(f.velocity.x * dt) * d + f.position.x, (f.velocity.y * dt) * d + f.position.y,
          (((dt * 0.5f) * gravity + f.velocity.z) * dt) * d + f.position.z};
}

float distance(const libwave::place_t& a, const libgr::position3_t& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

void listen_from_camera(const camera_t& c) {
  const libgr::position3_t e = c.eye(), t = c.target();
  libwave::place_t forward{t.x - e.x, t.y - e.y, t.z - e.z};
  if (forward.x == 0 && forward.y == 0 && forward.z == 0) forward = {0, 1, 0};
  libwave::listen_from({e.x, e.y, e.z}, forward, {0, 0, 1});
}

}  // namespace

shell_marks_t mark_shells(const ViewWindow& w) {
  shell_marks_t m;
  if (!spatial(w)) return m;
  for (const firework_t& f : w.m_fireworks) {
    m.launched.push_back(f.launched);
    m.exploded.push_back(f.exploded);
  }
  return m;
}

void play_effect_sounds(ViewWindow& w, const shell_marks_t& before, unsigned sounds, float t) {
  if (!spatial(w)) {
    for (unsigned i = 0; i < sounds; ++i) wave->play(false);
    return;
  }
  // Enter or a seek: what was still on its way belongs to another time.
  if (t < s_last_t || t > s_last_t + jump) s_pending.clear();
  s_last_t = t;
  const libgr::position3_t ear = w.m_camera.eye();
  const std::size_t n = std::min(before.launched.size(), w.m_fireworks.size());
  for (std::size_t i = 0; i < n; ++i) {
    const firework_t& f = w.m_fireworks[i];
    if (f.launched && !before.launched[i]) {
      const libwave::place_t at{f.position.x, f.position.y, f.position.z};
      s_pending.push_back({f.launchtime + distance(at, ear) / speed_of_sound, at});
    }
    if (f.exploded && !before.exploded[i]) {
      const libwave::place_t at = shell_at(f, f.bursttime);
      s_pending.push_back({f.launchtime + f.bursttime + distance(at, ear) / speed_of_sound, at});
    }
  }
  if (s_pending.empty()) return;
  listen_from_camera(w.m_camera);
  auto* placed = static_cast<libwave::xaudio2_t*>(wave);
  // A paused show starts nothing ahead of its time; a faster one shortens
  // the wait. The device's latency is taken off, as the show clock takes it
  // off the soundtrack's position: the picture, the music and these sounds
  // meet at the ear.
  const float due = w.m_pause ? t : t + lookahead;
  const double latency = libwave::output_latency();
  for (const pending_t& p : s_pending)
    if (p.heard_at <= due)
      placed->play_from(p.at, reference_distance, std::max(0.0, (p.heard_at - t) / w.m_speed - latency));
  s_pending.erase(std::remove_if(s_pending.begin(), s_pending.end(), [due](const pending_t& p) { return p.heard_at <= due; }),
                  s_pending.end());
}

}  // namespace hokuva
