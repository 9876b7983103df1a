#pragma once
// Flights under the show model's damping rule: a point thrown with velocity
// v moves (v + (0, 0, -g s / 2)) s drag^s in a time s.
namespace hokuva {

// A vertical flight that tops out at a height.
struct lift_t {
  double time = 0.0;   // from launch to the top
  double speed = 0.0;  // vertical launch speed
};

// The launch speed and time to the top for a flight that tops out at
// `height` metres under damping base `drag` (0 < drag <= 1). False when the
// model cannot reach that height.
bool solve_lift(double height, double drag, lift_t& lift);

// Height above the start after time s for a vertical launch speed.
double flight_height(double speed, double drag, double s);

// The largest of s drag^s for s in [0, span]: the reach of a star thrown at
// unit speed within that time.
double reach_factor(double drag, double span);

// The lowest point, relative to the burst, of a star thrown straight down
// at `speed` within `span` seconds (a negative number).
double lowest_drop(double speed, double drag, double span);

}  // namespace hokuva
