// The launch and burst sounds of a frame, by the chosen sound model: "plain"
// plays each at once at the listener; "spatial" places each at its shell and
// lets it arrive after the time sound takes to cover the distance.
#pragma once
#include <vector>

namespace hokuva {

class ViewWindow;

// Which shells had launched and burst before the frame's evaluation; empty
// for the plain model, which needs only the count.
struct shell_marks_t {
  std::vector<unsigned char> launched, exploded;
};
shell_marks_t mark_shells(const ViewWindow& window);

// After the evaluation at show time t, which reported `sounds` new sounds.
void play_effect_sounds(ViewWindow& window, const shell_marks_t& before, unsigned sounds, float t);

// Metres a second.
inline constexpr float speed_of_sound = 343.0f;

}  // namespace hokuva
