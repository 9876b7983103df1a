#pragma once
// Unit directions of a star group's stars, in double precision.
#include <array>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "script_random.h"

namespace hokuva {

using vec3_t = std::array<double, 3>;

struct pattern_frame_t {
  vec3_t axis{0, 0, 1};  // the mortar's axis (cones, single stars)
  double tilt = 0.0;     // a ring's tilt, degrees
  double azimuth = 0.0;  // the compass direction a ring faces, degrees
};

// n directions for a group, in a fixed order for a given generator state.
std::vector<vec3_t> star_directions(const star_group_def_t& group, unsigned n,
                                    const pattern_frame_t& frame, script_random_t& random);

// n unit directions at right angles to the unit vector `heading`, evenly
// around it: four make a cross whose first arm lies level; one turns a
// random way.
std::vector<vec3_t> side_directions(const vec3_t& heading, unsigned n, script_random_t& random);

}  // namespace hokuva
