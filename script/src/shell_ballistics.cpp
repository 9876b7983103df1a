// Flights under the damping rule, solved in double precision.
#include "hokuva/script/shell_ballistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>

#include "hokuva/script/script_physics.h"

namespace hokuva {
namespace {

constexpr double g = script_physics::gravity;

// The vertical speed that makes a flight top out exactly at time T: the
// derivative of (v s - g s^2 / 2) drag^s vanishes at s = T.
double apex_speed(double T, double L) { return (g * T + 0.5 * g * T * T * L) / (1.0 + T * L); }

// The same few flights come up for every shot of a calibre: each answer is
// kept by the exact bits of what was asked (a pure function, so the same
// answer), a thread's own, forgotten when it grows large.
template <std::size_t N, class Value, class Solve>
Value remembered(const std::array<double, N>& asked, Solve&& solve) {
  using key_t = std::array<std::uint64_t, N>;
  thread_local std::map<key_t, Value> answers;
  key_t key;
  for (std::size_t i = 0; i < N; ++i) key[i] = std::bit_cast<std::uint64_t>(asked[i]);
  if (const auto found = answers.find(key); found != answers.end()) return found->second;
  if (answers.size() > 4096) answers.clear();
  const Value value = solve();
  answers.emplace(key, value);
  return value;
}

struct solved_lift_t {
  bool ok;
  lift_t lift;
};

}  // namespace

bool solve_lift_once(double height, double drag, lift_t& lift);
double lowest_drop_once(double speed, double drag, double span);

double flight_height(double speed, double drag, double s) {
  return (speed - 0.5 * g * s) * s * std::pow(drag, s);
}

bool solve_lift(double height, double drag, lift_t& lift) {
  const solved_lift_t solved = remembered<2, solved_lift_t>({height, drag}, [&] {
    solved_lift_t s{false, {}};
    s.ok = solve_lift_once(height, drag, s.lift);
    return s;
  });
  if (solved.ok) lift = solved.lift;
  return solved.ok;
}

double lowest_drop(double speed, double drag, double span) {
  return remembered<3, double>({speed, drag, span}, [&] { return lowest_drop_once(speed, drag, span); });
}

bool solve_lift_once(double height, double drag, lift_t& lift) {
  if (!(height > 0.0) || !(drag > 0.0) || drag > 1.0) return false;
  const double L = std::log(drag);
  // Past 1 + T L = 0 no speed tops out at T; stay well short of it.
  const double limit = L < 0.0 ? std::min(60.0, 0.7 / -L) : 60.0;
  double lo = 0.0, hi = limit;
  if (flight_height(apex_speed(hi, L), drag, hi) < height) return false;
  // The top's height grows with the time to it over this range.
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (flight_height(apex_speed(mid, L), drag, mid) < height)
      lo = mid;
    else
      hi = mid;
  }
  lift.time = 0.5 * (lo + hi);
  lift.speed = apex_speed(lift.time, L);
  return true;
}

double reach_factor(double drag, double span) {
  if (span <= 0.0) return 0.0;
  if (drag >= 1.0) return span;
  const double peak = -1.0 / std::log(drag);
  const double s = std::min(span, peak);
  return s * std::pow(drag, s);
}

double lowest_drop_once(double speed, double drag, double span) {
  double lowest = 0.0;
  constexpr int steps = 400;
  for (int i = 1; i <= steps; ++i) {
    const double s = span * i / steps;
    lowest = std::min(lowest, (-speed - 0.5 * g * s) * s * std::pow(drag, s));
  }
  return lowest;
}

}  // namespace hokuva
