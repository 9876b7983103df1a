#pragma once
// The show's physical facts, in one place for the evaluations, the sound
// models, the bounds and every program that plays a show. Show units are
// metres and seconds.
#include <cmath>
#include <vector>

#include "hokuva/show/firework.h"
#include "libgr/types.h"

namespace hokuva {

// The strength of gravity, show units per second squared; scripts compile
// against it in double precision.
inline constexpr double gravity_strength = 9.8;
// Acceleration along z, in show units per second squared.
inline constexpr float gravity = -static_cast<float>(gravity_strength);
// Show files put the ground at z = 0; a show is played with every launch
// point raised by this much (the origin of the view sits below the show).
inline constexpr float launch_raise = 1000.0f;
// How fast a launch or burst is heard across the site, units per second.
inline constexpr float speed_of_sound = 343.0f;

// Raises every launch point of a show just read for playing.
inline void raise_for_playing(std::vector<firework_t>& show) {
  for (firework_t& f : show) f.position.z += launch_raise;
}

// A rising shell's point dt seconds after its launch from p with velocity
// v, damping = drag^dt: operation for operation as the evaluation moves it.
inline libgr::position3_t shell_in_flight(const libgr::position3_t& p, const libgr::direction3_t& v, float dt,
                                          float damping) {
  return {(v.x * dt) * damping + p.x, (v.y * dt) * damping + p.y,
          (((dt * 0.5f) * gravity + v.z) * dt) * damping + p.z};
}
inline libgr::position3_t shell_in_flight(const firework_t& f, float dt) {
  return shell_in_flight(f.position, f.velocity, dt, std::pow(f.drag, dt));
}

// Where a shell bursts: its point burst_time after launch, as the
// evaluation works it out once per shell.
inline libgr::position3_t burst_point(const libgr::position3_t& p, const libgr::direction3_t& v, float drag,
                                      float burst_time) {
  const float S = std::pow(drag, burst_time) * burst_time;
  return {v.x * S + p.x, v.y * S + p.y, ((burst_time * 0.5f) * gravity + v.z) * S + p.z};
}
inline libgr::position3_t burst_point(const firework_t& f) {
  return burst_point(f.position, f.velocity, f.drag, f.bursttime);
}

}  // namespace hokuva
