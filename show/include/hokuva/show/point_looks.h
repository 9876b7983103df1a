#pragma once
// What a look needs of a point beyond its place, size and colour: whether
// it is a star's head or a point on its trail, how long the star's trail
// glows behind it, how bright the star flickers now, and how far back a
// trail point's line reaches. One a point, in the order of the points.
#include "libgr/types.h"

namespace hokuva {

struct point_look_t {
  // 1 for a star or shell itself, 0 for a point on a star's trail.
  float head = 1.0f;
  // Seconds of its star's past path its trail glows over; 0 for none.
  float trail = 0.0f;
  // Its star's brightness now against its steady light (already in the
  // point's colour): a strobe's or glitter's flash, 1 for a steady star.
  float flicker = 1.0f;
  // A trail point: show seconds of the star's path back to the next point
  // of the same trail, which its motion's velocity covers in that time.
  float reach = 0.0f;
};
static_assert(sizeof(point_look_t) == 4 * sizeof(float));

}  // namespace hokuva
