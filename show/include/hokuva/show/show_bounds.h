// Where and when a show draws: the box holding every point it draws over its
// whole time, from the closed-form paths, and the times of its events.
#pragma once
#include <vector>

#include "hokuva/show/firework.h"
#include "libgr/types.h"

namespace hokuva {

struct show_bounds_t {
  // False when the show never draws a point; box and times are then zero.
  bool any = false;
  libgr::box3_t box{};  // p0 the least x, y, z; p1 the greatest
  // Show time of the first launch and of the moment the last point goes out.
  float begin = 0.0f;
  float end = 0.0f;
  // A shell marker keeps a point on screen for good; the box then holds its
  // path up to `end`, which is then only where the rest of the show ends.
  bool endless = false;
  // Where the bursts open: each shell's stars over their first
  // burst_spread_time seconds while they burn, cut at the ground. What a
  // view of the show frames, leaving out the stars falling afterwards.
  // False when no shell bursts into stars; the box is then zero.
  bool any_bursts = false;
  libgr::box3_t bursts{};
  // The lowest launch point.
  float ground = 0.0f;
};

// A shell's burst: where and when (show seconds), and the colour of its
// first star, for looks that light the sky, the smoke and the ground; the
// speed of its fastest stars (show units per second, 0 if unknown), which
// grows with the shell's calibre; and where and when it was launched.
struct burst_t {
  libgr::position3_t point{};
  float time = 0.0f;
  libgr::color3a_t color{};
  float speed = 0.0f;
  libgr::position3_t launch{};
  float launch_time = 0.0f;
};

// Where and when a show's shells (launch points raised) burst, in launch order.
std::vector<burst_t> show_bursts(const std::vector<firework_t>& show);

// How long after a burst its stars count towards the burst region: about
// when a shell's stars have spread as far as they go.
inline constexpr double burst_spread_time = 2.0;

// The bounds of a show as the viewer plays it (launch points already
// raised). Exact extremes of each path, not samples: every layer's path is
// a closed-form function of its local time with at most two turning points
// per axis. Values that are not finite are left out.
show_bounds_t compute_show_bounds(const std::vector<firework_t>& show);

// The height of the lowest launch point of a show as it is played; the
// raised origin for a show without shells.
float ground_height(const std::vector<firework_t>& show);

// The centre of a box.
libgr::position3_t box_centre(const libgr::box3_t& box);

}  // namespace hokuva
