// What the looks take from a script's site: its water and its wind, the
// rest left at the settings' defaults. The viewer and the render tool both
// read a script's site through this.
#pragma once
#include "hokuva/script/script.h"
#include "hokuva/show/site_settings.h"

namespace hokuva {

inline site_settings_t site_settings_of(const site_t& site) {
  site_settings_t settings;
  settings.water = site.water;
  settings.shore = site.shore;
  settings.facing = site.shore_facing;
  settings.water_width = site.water_width;
  if (site.wind) {
    settings.wind_x = site.wind->x;
    settings.wind_y = site.wind->y;
  }
  return settings;
}

}  // namespace hokuva
