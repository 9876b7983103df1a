#include "sound_effects.h"

#include <algorithm>
#include <cmath>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/sound_model.h"
#include "libwave/xaudio2.h"
#include "sound_music.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// Sounds heard within this much show time are started now behind a lead-in
// of silence, so that they begin to the sample rather than at a later frame.
constexpr float lookahead = 0.1f;
// More show time than this between two frames is a seek, not a slow frame.
constexpr float jump = 0.5f;

// Show seconds a sound may travel before it is heard: 10 km away.
constexpr float longest_travel = 30.0f;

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

void play_effect_sounds(ViewWindow& w, unsigned sounds, float t) {
  if (w.m_options.sound_model != sound_model_t::spatial) {
    for (unsigned i = 0; i < sounds; ++i) w.m_window.wave->play(false);
    return;
  }
  // Enter or a seek: the sounds of the stretch jumped over are not heard.
  effect_sounds_t& started = w.m_effect_sounds;
  if (t < started.last_t || t > started.last_t + jump) started.until = t;
  started.last_t = t;
  // The sounds are known ahead from the show itself: each launch and burst,
  // heard once its sound has travelled to the camera. A paused show starts
  // nothing ahead of its time, nor does one waiting for its music.
  const float due = w.m_clock.paused() || music_settling(w.m_music.get()) ? t : t + lookahead;
  if (due <= started.until) return;
  const libgr::position3_t ear = w.m_camera.eye();
  const double latency = libwave::output_latency();
  auto* placed = static_cast<libwave::xaudio2_t*>(w.m_window.wave);
  bool listening = false;
  auto sound = [&](float at_time, const libwave::place_t& at) {
    const float heard = at_time + distance(at, ear) / speed_of_sound;
    if (!(heard > started.until && heard <= due)) return;
    if (!listening) listen_from_camera(w.m_camera);
    listening = true;
    // Measured from the show time of this moment, not of the frame's start,
    // and less the device's latency, as the show clock takes it off the
    // soundtrack: picture, music and these sounds meet at the ear.
    const float now = w.current_show_time();
    placed->play_from(at, static_cast<float>(sound_reference_distance),
                      std::max(0.0, (heard - now) / w.m_clock.speed() - latency));
  };
  w.m_player.m_show->for_each_sound(started.until - longest_travel, due, [&](float at_time, const libgr::position3_t& at) {
    sound(at_time, {at.x, at.y, at.z});
  });
  started.until = due;
}

}  // namespace hokuva
