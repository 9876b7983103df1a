// How the launch and burst sounds of a show are heard, the viewer's and the
// render tool's alike: "plain" plays each at its instant at the listener;
// "spatial" places each at its shell, quieter with distance and later by the
// time sound takes to cover it (show_physics.h gives the speed of sound).
#pragma once
#include <string_view>

namespace hokuva {

enum class sound_model_t { plain, spatial };

// "plain" or "spatial"; false, the model left as it was, for anything else.
inline bool parse_sound_model(std::string_view text, sound_model_t& model) {
  if (text == "plain")
    model = sound_model_t::plain;
  else if (text == "spatial")
    model = sound_model_t::spatial;
  else
    return false;
  return true;
}

// A spatial sound is at full loudness up to this distance in metres, then
// falls inversely with distance.
inline constexpr double sound_reference_distance = 100.0;

}  // namespace hokuva
