// The site of a show as a look draws it: the wind that drifts the smoke
// (show units per second along x and y) and an optional water plane in
// front of the site that mirrors the sky. A script's [site] sets it.
#pragma once
#include "libgr/types.h"

namespace hokuva {

struct site_settings_t {
  bool water = false;
  float wind_x = 1.5f;
  float wind_y = 0.0f;
  // The water's far shore, a line on the ground through `shore` (show x, y)
  // across `facing`, the unit direction towards the audience; the water
  // reaches `water_width` from it that way.
  libgr::position2_t shore{0.0f, -20.0f};
  libgr::direction2_t facing{0.0f, -1.0f};
  float water_width = 1.0e6f;
};

}  // namespace hokuva
