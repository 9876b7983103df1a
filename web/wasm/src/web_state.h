#pragma once
// What the page's calls share: the show loaded, the camera, and the buffers
// their results are handed back in.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hokuva/render/camera.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"

namespace hokuva_web {

using time_key_t = std::tuple<std::string, int, double>;

struct state_t {
  // The times the desktop's compile gave each bar, beat and note value.
  std::map<time_key_t, double> times;
  std::vector<hokuva::firework_t> shells;  // a show file's or built-in show's
  std::unique_ptr<hokuva::playable_show_t> show;
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  std::vector<float> floats;  // what the last call other than hokuva_points() returns
  hokuva::camera_t camera = hokuva::camera_t::specified();
};

inline state_t& state() {
  static state_t s;
  return s;
}

// Keeps values as the last result and hands out where they are.
inline float* give(std::vector<float>&& values) {
  state().floats = std::move(values);
  return state().floats.data();
}

}  // namespace hokuva_web
