/*
 * Turns a show's launches and bursts into voices, each a time and a gain for either ear. Plain
 * voices keep the show time at full gain; spatial ones go through heard_from, which works out
 * delay, loudness and pan from the sound's place relative to the camera.
 */
#include "sound_model.h"

#include <algorithm>
#include <cmath>

#include "show_input.h"

namespace hokuva_render {

namespace {

constexpr double quarter_turn = 1.5707963267948966;


void sort_by_time(std::vector<voice_t>& voices) {
  std::stable_sort(voices.begin(), voices.end(), [](const voice_t& a, const voice_t& b) { return a.time < b.time; });
}

}  // namespace

std::vector<voice_t> plain_voices(const hokuva::playable_show_t& show) {
  std::vector<voice_t> voices;
  for (const double t : sound_times(show)) voices.push_back({t, 1.0f, 1.0f});
  return voices;
}

voice_t heard_from(double t, const libgr::position3_t& at, const libgr::position3_t& eye,
                   const libgr::position3_t& target) {
  const double x = at.x - eye.x, y = at.y - eye.y, z = at.z - eye.z;
  const double distance = std::sqrt(x * x + y * y + z * z);
  // The camera's right: forward across the vertical (a forward along the vertical looks along +y).
  double fx = target.x - eye.x, fy = target.y - eye.y;
  if (fx == 0.0 && fy == 0.0) fy = 1.0;
  // Looking along +y, (0, 1), gives the right as (1, 0), which is +x.
  const double rx = fy, ry = -fx, rn = std::sqrt(rx * rx + ry * ry);
  // A sound at the ear itself has no direction and is centred.
  const double side = distance > 0.0 ? std::clamp((x * rx + y * ry) / (rn * distance), -1.0, 1.0) : 0.0;
  // Constant power across the stereo field: equal in both ears straight ahead.
  const double angle = (side + 1.0) * 0.5 * quarter_turn;
  // Within the reference distance the gain stays 1; at twice that distance it is 0.5.
  const double gain = hokuva::sound_reference_distance / std::max(distance, hokuva::sound_reference_distance);
  // Side 1 gives left 0 and right 1; side 0 gives about 0.707 in each.
  return {t + distance / hokuva::speed_of_sound, static_cast<float>(gain * std::cos(angle)),
          static_cast<float>(gain * std::sin(angle))};
}

std::vector<voice_t> spatial_voices(const hokuva::playable_show_t& show, const libgr::position3_t& eye,
                                    const libgr::position3_t& target) {
  std::vector<voice_t> voices;
  show.for_each_shell([&](const hokuva::firework_t& f) {
    voices.push_back(heard_from(f.launchtime, f.position, eye, target));
    voices.push_back(heard_from(static_cast<double>(f.launchtime) + f.bursttime, hokuva::shell_in_flight(f, f.bursttime), eye, target));
  });
  // Travel time can put a far launch after a nearer, later burst, so the order must be made anew.
  sort_by_time(voices);
  return voices;
}

}  // namespace hokuva_render
