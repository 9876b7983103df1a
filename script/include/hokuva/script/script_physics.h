#pragma once
// The physical facts a script is compiled against: the show model's own
// gravity and raise (the show library's, named here for the compiler), and
// the designers' rules of thumb for shells.
#include "hokuva/show/show_physics.h"

namespace hokuva::script_physics {

// Gravity of the show model, metres per second squared, along -z.
inline constexpr double gravity = hokuva::gravity_strength;
// Every launch point is raised by this much when a show is played;
// compiled shells are stored unraised.
inline constexpr float launch_raise = hokuva::launch_raise;

// Damping base of a rising shell (the builders' value).
inline constexpr double shell_drag = 0.95;

// Burst height above the mortar: about 100 ft per inch of calibre.
inline constexpr double burst_height_per_mm = 1.2;
// Burst diameter: about 45 ft per inch of calibre.
inline constexpr double burst_diameter_per_mm = 0.54;
// The audience's distances and fallout: hokuva/script/site_safety.h.
// Height of a comet's or a mine's top above its position, per mm (a design
// default, tuned by eye).
inline constexpr double ground_effect_height_per_mm = 0.8;
// The lowest star keeps at least this fraction of the burst height.
inline constexpr double ground_clearance_fraction = 0.08;

// Two shells at one mortar bursting closer together than this are flagged.
inline constexpr double repeat_interval = 0.5;
// Eye height of the default camera.
inline constexpr double eye_height = 1.7;
// Shows are put off in a wind above 40 km/h; no show is fired in one above
// this, so a script's wind is at most it.
inline constexpr double wind_postponed = 40.0 / 3.6;
inline constexpr double wind_most = 30.0;

}  // namespace hokuva::script_physics
