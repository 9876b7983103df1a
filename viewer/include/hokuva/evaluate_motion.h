#pragma once
// How the points of a frame move: for each point the evaluation gives at a
// show time, in the same order, its velocity and whether it is a rising
// shell. Free of OpenGL and of the clock; the show is only read.
#include <vector>

#include "hokuva/firework.h"
#include "hokuva/look.h"

namespace hokuva {

// Clears out and appends one motion per visible point at show time t.
void evaluate_motion(const std::vector<firework_t>& show, float t, std::vector<motion_t>& out);

}  // namespace hokuva
