#include "attack_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace hokuva::detail {

namespace {

// Beats each side whose attacks the curve goes through.
constexpr long reach = 6;
// An attack this far off the curve is not one of the beats': a note off the
// beat, or an attack a lossy encoding's pre-echo moved early.
constexpr double inlier_distance = 0.008;
// Attacks on the curve needed to place a beat by it.
constexpr std::size_t enough = 5;

struct point_t {
  double x, t;  // beat number from the beat being placed, attack time
};

using curve_t = std::array<double, 3>;  // t = a + b x + c x^2

double at(const curve_t& c, double x) { return c[0] + c[1] * x + c[2] * x * x; }

// The parabola through three points of distinct x.
curve_t through(const point_t& p, const point_t& q, const point_t& r) {
  const double d1 = (q.t - p.t) / (q.x - p.x), d2 = (r.t - q.t) / (r.x - q.x);
  const double c = (d2 - d1) / (r.x - p.x);
  const double b = d1 - c * (p.x + q.x);
  return {p.t - b * p.x - c * p.x * p.x, b, c};
}

// Least squares of a line or parabola (degree 1 or 2) through the points.
std::optional<curve_t> least_squares(const std::vector<point_t>& points, int degree) {
  if (degree == 1) {
    double n = 0, sx = 0, st = 0, sxx = 0, sxt = 0;
    for (const point_t& p : points) n += 1, sx += p.x, st += p.t, sxx += p.x * p.x, sxt += p.x * p.t;
    const double d = n * sxx - sx * sx;
    if (std::abs(d) < 1e-9) return std::nullopt;
    const double b = (n * sxt - sx * st) / d;
    return curve_t{(st - b * sx) / n, b, 0};
  }
  double s[5] = {}, r[3] = {};
  for (const point_t& p : points) {
    double w = 1;
    for (double& e : s) e += w, w *= p.x;
    r[0] += p.t, r[1] += p.t * p.x, r[2] += p.t * p.x * p.x;
  }
  const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  if (std::abs(d) < 1e-9) return std::nullopt;
  curve_t c{};
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i] : m[i][j];
    c[std::size_t(k)] = det(mk) / d;
  }
  return c;
}

double period_at(const std::vector<double>& beats, std::size_t i) {
  return i + 1 < beats.size() ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
}

// The attack nearest each beat, within a fifth of its period.
std::vector<std::optional<double>> attacks_of(const onset_track_t& track, const std::vector<double>& beats) {
  const std::size_t n = beats.size();
  std::vector<std::optional<double>> attack(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.2 * period_at(beats, i);
    double best = window;
    const auto near = std::lower_bound(track.onsets.begin(), track.onsets.end(), beats[i] - window);
    for (auto it = near; it != track.onsets.end() && *it <= beats[i] + window; ++it)
      if (std::abs(*it - beats[i]) < best) best = std::abs(*it - beats[i]), attack[i] = *it;
  }
  return attack;
}

}  // namespace

void fit_to_attacks(const onset_track_t& track, std::vector<double>& beats) {
  const long n = long(beats.size());
  if (n < 2 * reach + 1) return;
  const auto attack = attacks_of(track, beats);
  std::vector<double> placed(beats);
  for (long i = 0; i < n; ++i) {
    // The window keeps its width at the ends of the music.
    const long from = std::clamp(i - reach, 0L, n - 2 * reach - 1);
    std::vector<point_t> points;
    for (long k = from; k <= from + 2 * reach; ++k)
      if (attack[std::size_t(k)]) points.push_back({double(k - i), *attack[std::size_t(k)]});
    if (points.size() < enough) continue;
    // The parabola through three of the attacks that the others lie closest
    // to, each counted at most as far as an attack off the beat: a consensus
    // a few stray attacks cannot sway.
    double best_cost = 1e300;
    curve_t best{};
    for (std::size_t p = 0; p < points.size(); ++p)
      for (std::size_t q = p + 1; q < points.size(); ++q)
        for (std::size_t r = q + 1; r < points.size(); ++r) {
          const curve_t c = through(points[p], points[q], points[r]);
          double cost = 0;
          for (const point_t& pt : points)
            cost += std::min(std::pow(at(c, pt.x) - pt.t, 2), inlier_distance * inlier_distance);
          if (cost < best_cost) best_cost = cost, best = c;
        }
    std::size_t best_count = 0;
    for (const point_t& pt : points) best_count += std::abs(at(best, pt.x) - pt.t) <= inlier_distance;
    if (best_count < enough) continue;
    std::vector<point_t> inliers;
    for (const point_t& pt : points)
      if (std::abs(at(best, pt.x) - pt.t) <= inlier_distance) inliers.push_back(pt);
    const bool before = std::any_of(inliers.begin(), inliers.end(), [](const point_t& p) { return p.x <= 0; });
    const bool after = std::any_of(inliers.begin(), inliers.end(), [](const point_t& p) { return p.x >= 0; });
    // Beyond the attacks (the first beats, the last, a held note) a parabola
    // would swing away: the tempo of the nearest attacks runs on.
    if (!before || !after) {
      std::sort(inliers.begin(), inliers.end(),
                [](const point_t& a, const point_t& b) { return std::abs(a.x) < std::abs(b.x); });
      inliers.resize(std::min<std::size_t>(inliers.size(), 4));
    }
    const auto fitted = least_squares(inliers, before && after ? 2 : 1);
    if (!fitted) continue;
    // A curve that puts the beat onto a neighbour's place is not its own
    // (the tracker put in a beat between two): that beat stays where it is.
    const double t = at(*fitted, 0), period = (*fitted)[1];
    if (period <= 0 || (i > 0 && t - beats[std::size_t(i - 1)] < 0.5 * period) ||
        (i + 1 < n && beats[std::size_t(i + 1)] - t < 0.5 * period))
      continue;
    placed[std::size_t(i)] = t;
  }
  beats = std::move(placed);
}

}  // namespace hokuva::detail
