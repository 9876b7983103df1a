#pragma once
// The site's water and default camera (its safety: hokuva/script/site_safety.h).
#include <vector>

#include "hokuva/script/script.h"

namespace hokuva {

// An eye at the audience's centre at eye height, looking at the middle of
// the positions at `look_height`.
site_camera_t default_camera(const site_t& site, double look_height);

// Sets the shore and width of the site's water: a little in front of the
// positions nearest the audience, reaching to the audience (300 m
// without one, where the default camera stands).
void place_water(site_t& site);

}  // namespace hokuva
