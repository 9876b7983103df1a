#pragma once
// How the points of a frame move: for each point the evaluation gives at a
// show time, in the same order, its velocity and whether it is a rising
// shell. Free of OpenGL and of the clock; the show is only read.
#include <vector>

#include "hokuva/show/firework.h"
#include "libgr/types.h"

namespace hokuva {

// How a point moves at its show time: its velocity in show units per second,
// and whether it is a shell still rising (which leaves a glowing tail). A
// spark that a star leaves behind and that stays where it was left (a layer
// of damping base 0) gives instead the velocity its star had when it left
// it: the spark glows along the path the star flew up to it, so that a
// trail of such sparks reads as one line.
struct motion_t {
  libgr::direction3_t velocity{};
  float shell{};
};
static_assert(sizeof(motion_t) == 4 * sizeof(float));

// Clears out and appends one motion per visible point at show time t.
void evaluate_motion(const std::vector<firework_t>& show, float t, std::vector<motion_t>& out);

}  // namespace hokuva
