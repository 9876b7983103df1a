#include "beat_tracker.h"

#include <algorithm>
#include <cmath>

namespace hokuva::detail {

namespace {

constexpr double slowest_bpm = 50;
constexpr double fastest_bpm = 190;
constexpr double window_seconds = 8;
constexpr double window_step = 2;
// Tempos closer than this (relative) are one steady tempo.
constexpr double same_tempo = 0.04;
// An onset this close to a grid beat (seconds) is taken as that beat.
constexpr double snap_distance = 0.025;

// The index of the first onset at or after t.
std::size_t first_onset(const onset_track_t& track, double t) {
  return std::size_t(std::lower_bound(track.onsets.begin(), track.onsets.end(), t) - track.onsets.begin());
}

// Distance from t to the nearest beat of the grid.
double grid_distance(const grid_t& g, double t) {
  const double k = std::round((t - g.origin) / g.period);
  return t - (g.origin + k * g.period);
}

// Least squares through the onsets of [from, to] within `reach` of the grid:
// onset time against beat index, weighted by accent.
grid_t refit(const onset_track_t& track, double from, double to, grid_t g, double reach) {
  double sw = 0, sk = 0, st = 0, skk = 0, skt = 0;
  for (std::size_t i = first_onset(track, from); i < track.onsets.size() && track.onsets[i] <= to; ++i) {
    const double t = track.onsets[i];
    if (std::abs(grid_distance(g, t)) > reach) continue;
    const double k = std::round((t - g.origin) / g.period);
    const double w = track.accents[i];
    sw += w, sk += w * k, st += w * t, skk += w * k * k, skt += w * k * t;
  }
  const double det = sw * skk - sk * sk;
  if (sw <= 0 || det <= 1e-9 * sw * sw) return g;
  const double period = (sw * skt - sk * st) / det;
  if (!(period > g.period * 0.9 && period < g.period * 1.1)) return g;
  return {(st - period * sk) / sw, period};
}

// How well onsets of [from, to] sit on the grid: accents of the onsets near
// its beats, the nearer the more.
double grid_score(const onset_track_t& track, double from, double to, const grid_t& g) {
  constexpr double tolerance = 0.035;
  double score = 0;
  for (std::size_t i = first_onset(track, from); i < track.onsets.size() && track.onsets[i] <= to; ++i) {
    const double t = track.onsets[i];
    const double d = std::abs(grid_distance(g, t));
    if (d < tolerance) score += track.accents[i] * (1 - d / tolerance);
  }
  return score;
}

struct stretch_t {
  double from = 0, to = 0;  // seconds
  double period = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Consecutive windows of one tempo; a lone window of another tempo (one that
// straddles a change, or a fill) joins the stretch it sits in.
std::vector<stretch_t> steady_stretches(const onset_track_t& track) {
  struct window_t {
    double from, to, period;
  };
  std::vector<window_t> windows;
  const double end = track.duration;
  for (double from = 0;; from += window_step) {
    const double to = std::min(end, from + window_seconds);
    const double p = local_period(track, from, to);
    if (p > 0) windows.push_back({from, to, p});
    if (to >= end) break;
  }
  std::vector<stretch_t> stretches;
  std::vector<double> periods;
  auto differs = [](double a, double b) { return std::abs(a - b) > same_tempo * b; };
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const window_t& w = windows[i];
    if (!periods.empty()) {
      const double m = median(periods);
      const bool next_agrees = i + 1 < windows.size() && !differs(windows[i + 1].period, w.period);
      if (differs(w.period, m) && next_agrees) {
        // The change lies inside the windows the two tempos share.
        stretches.back().to = w.from + window_seconds / 2;
        stretches.push_back({w.from + window_seconds / 2, w.to, 0});
        periods.clear();
      }
    }
    if (stretches.empty()) stretches.push_back({w.from, w.to, 0});
    if (periods.empty() || !differs(w.period, median(periods))) periods.push_back(w.period);
    stretches.back().to = w.to;
    stretches.back().period = median(periods);
  }
  if (!stretches.empty()) stretches.front().from = 0, stretches.back().to = end;
  return stretches;
}

// The grid beats from the first onset on the grid to the last one, within
// [from, to); each beat moved onto an onset that lies close to it.
void grid_beats(const onset_track_t& track, const grid_t& g, double from, double to, std::vector<beat_t>& out) {
  const double reach = std::min(0.07, g.period / 6);
  double first = -1, last = -1;
  for (double t : track.onsets) {
    if (t < from || t >= to || std::abs(grid_distance(g, t)) > reach) continue;
    if (first < 0) first = t;
    last = t;
  }
  if (first < 0) return;
  const double k0 = std::round((first - g.origin) / g.period);
  const double k1 = std::round((last - g.origin) / g.period);
  for (double k = k0; k <= k1; ++k) {
    double t = g.origin + k * g.period;
    const auto near = std::lower_bound(track.onsets.begin(), track.onsets.end(), t - snap_distance);
    double best = snap_distance;
    for (auto it = near; it != track.onsets.end() && *it <= t + snap_distance; ++it)
      if (std::abs(*it - t) <= best) best = std::abs(*it - t), t = *it;
    if (!out.empty() && t <= out.back().time + g.period / 2) continue;
    out.push_back({std::max(0.0, t), 0, 1});
  }
}

// How loud the music is at t: the loudest hop of the next few.
double loudness_at(const onset_track_t& track, double t) {
  const std::size_t from = std::size_t(std::max(0.0, t - 0.01) / track.hop_seconds);
  const std::size_t to = std::min(track.loudness.size(), from + std::size_t(0.07 / track.hop_seconds) + 1);
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, track.loudness[i]);
  return peak;
}

}  // namespace

double local_period(const onset_track_t& track, double from, double to) {
  // Onsets as impulses of their accent, one slot per hop.
  const double hop = track.hop_seconds;
  const std::size_t n = std::size_t((to - from) / hop) + 1;
  std::vector<double> pulses(n, 0.0);
  for (std::size_t i = 0; i < track.onsets.size(); ++i) {
    const double t = track.onsets[i];
    if (t < from || t > to) continue;
    pulses[std::min(n - 1, std::size_t(std::lround((t - from) / hop)))] += track.accents[i];
  }
  const std::size_t shortest = std::size_t(std::ceil(60.0 / fastest_bpm / hop));
  const std::size_t longest = std::size_t(60.0 / slowest_bpm / hop) + 1;
  if (longest + 2 >= n) return 0;
  // Autocorrelation, each lag forgiving a hop either way.
  std::vector<double> r(longest + 1, 0.0);
  double best = 0;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    for (std::size_t i = 0; i + lag + 1 < n; ++i) {
      if (pulses[i] == 0) continue;
      const double other = std::max({pulses[i + lag - 1], pulses[i + lag], pulses[i + lag + 1]});
      r[lag] += pulses[i] * other;
    }
    // Longer lags overlap fewer pulses in the window: count them as if they did not.
    r[lag] *= double(n) / double(n - lag);
    best = std::max(best, r[lag]);
  }
  if (best <= 0) return 0;
  // Listeners hear the beat near 120 per minute: a lag counts less the more
  // octaves it lies from half a second, so a bar or a pair of beats, or
  // off-beats as loud as the beats, do not pass for the beat. Of lags that
  // still score nearly alike the shortest wins.
  std::vector<double> weighted(r.size(), 0.0);
  double best_weighted = 0;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    const double octaves = std::log2(double(lag) * hop / 0.5);
    weighted[lag] = r[lag] * std::exp(-0.5 * octaves * octaves);
    best_weighted = std::max(best_weighted, weighted[lag]);
  }
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    if (weighted[lag] < 0.9 * best_weighted) continue;
    std::size_t peak = lag;
    while (peak + 1 <= longest && weighted[peak + 1] > weighted[peak]) ++peak;
    return double(peak) * hop;
  }
  return 0;
}

grid_t fit_grid(const onset_track_t& track, double from, double to, double period) {
  const double centre = (from + to) / 2;
  double half = std::min(window_seconds, (to - from) / 2);
  // A search over tempo and phase near the centre, where the rough period
  // drifts least...
  grid_t best{centre, period};
  double best_score = -1;
  for (double scale = 0.97; scale <= 1.03; scale += 0.001) {
    const double p = period * scale;
    for (double phase = 0; phase < p; phase += 0.002) {
      const grid_t g{centre + phase, p};
      const double s = grid_score(track, centre - half, centre + half, g);
      if (s > best_score) best_score = s, best = g;
    }
  }
  // ...then least squares over a span that doubles until it holds the stretch.
  for (;;) {
    const double reach = std::min(0.07, best.period / 6);
    best = refit(track, centre - half, centre + half, best, reach);
    if (centre - half <= from && centre + half >= to) break;
    half *= 2;
  }
  best = refit(track, from, to, best, 0.03);
  return best;
}

void track_beats(const onset_track_t& track, int beats_per_bar, beat_map_t& map) {
  map.beats.clear();
  map.tempos.clear();
  map.tempo = 0;
  map.beats_per_bar = beats_per_bar;
  const std::vector<stretch_t> stretches = steady_stretches(track);
  std::vector<grid_t> grids;
  for (const stretch_t& s : stretches) grids.push_back(fit_grid(track, s.from, s.to, s.period));

  // Each change moves to where the onsets before it sit best on the old grid
  // and those after it on the new one.
  std::vector<double> bounds;
  bounds.push_back(0);
  for (std::size_t i = 0; i + 1 < stretches.size(); ++i) {
    const double rough = stretches[i].to;
    double best = rough, best_score = -1;
    for (double t : track.onsets) {
      if (t < rough - window_seconds / 2 || t > rough + window_seconds / 2) continue;
      const double c = t - 0.001;
      const double s = grid_score(track, rough - window_seconds, c, grids[i]) +
                       grid_score(track, c, rough + window_seconds, grids[i + 1]);
      if (s > best_score) best_score = s, best = c;
    }
    bounds.push_back(best);
  }
  bounds.push_back(track.duration + 1);

  double longest = 0;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    const std::size_t before = map.beats.size();
    grid_beats(track, grids[i], bounds[i], bounds[i + 1], map.beats);
    if (map.beats.size() == before) continue;
    const double bpm = 60.0 / grids[i].period;
    map.tempos.push_back({map.beats[before].time, bpm});
    const double span = map.beats.back().time - map.beats[before].time;
    if (span >= longest) longest = span, map.tempo = bpm;
  }
  if (map.beats.empty()) return;

  // Bars start on the beat phase that strikes loudest on average.
  const int per_bar = std::max(1, beats_per_bar);
  std::vector<double> accent(std::size_t(per_bar), 0.0);
  std::vector<int> count(std::size_t(per_bar), 0);
  for (std::size_t i = 0; i < map.beats.size(); ++i) {
    accent[i % per_bar] += loudness_at(track, map.beats[i].time);
    ++count[i % per_bar];
  }
  std::size_t downbeat = 0;
  for (std::size_t k = 1; k < accent.size(); ++k)
    if (accent[k] / count[k] > accent[downbeat] / count[downbeat] * 1.0001) downbeat = k;
  number_beats(map.beats, downbeat, per_bar);
}

}  // namespace hokuva::detail
