// The launch and burst sounds of a frame, by the chosen sound model: "plain"
// plays each at once at the listener; "spatial" places each at its shell and
// lets it arrive after the time sound takes to cover the distance.
#pragma once

namespace hokuva {

class ViewWindow;

// How far the spatial sounds have been started, kept by the window.
struct effect_sounds_t {
  // Every sound heard before this show time has been started.
  float until = 0;
  // The show time of the last frame: a jump from it is a seek.
  float last_t = 0;
};

// After the evaluation at show time t, which reported `sounds` new sounds.
void play_effect_sounds(ViewWindow& window, unsigned sounds, float t);

}  // namespace hokuva
