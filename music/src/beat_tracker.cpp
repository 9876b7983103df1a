#include "beat_tracker.h"

#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace hokuva::detail {

namespace {

// An attack this close to a beat (seconds) is taken as that beat.
constexpr double snap_distance = 0.03;
// Tempos closer than this (relative) are one steady tempo.
constexpr double same_tempo = 0.04;

double mean(const std::vector<double>& v) {
  return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The strongest detection value within `reach` seconds of t.
double df_peak(const onset_track_t& track, double t, double reach = 0.025) {
  const long from = std::max(0L, long(std::floor((t - reach) / track.df_hop_seconds)));
  const long to = std::min(long(track.df.size()) - 1, long(std::ceil((t + reach) / track.df_hop_seconds)));
  double peak = 0;
  for (long k = from; k <= to; ++k) peak = std::max(peak, track.df[std::size_t(k)]);
  return peak;
}

// qm-dsp's tracker: a tempo path through the detection function, then the
// beats that best fit both it and the peaks.
std::vector<double> tracked_beats(const onset_track_t& track) {
  std::vector<double> df = track.df;
  if (df.size() < 64) return {};
  // The first values see the frame start, not the music.
  df[0] = df[1] = 0;
  const double rate = 1.0 / track.df_hop_seconds;
  TempoTrackV2 tracker(float(rate * 512), 512);
  std::vector<double> periods(df.size(), 0.0), tempi, beats;
  // The tracker's prior is written for 44.1 kHz at 512 a step: scaled, it
  // centres on 120 a minute at our step too.
  const double prior = 120.0 * (44100.0 / 512.0) / rate;
  tracker.calculateBeatPeriod(df, periods, tempi, prior, false);
  tracker.calculateBeats(df, periods, beats);
  std::vector<double> times;
  for (double b : beats) times.push_back(b * track.df_hop_seconds);
  return times;
}

// How loud the music is at t: the loudest hop of the next few.
double loudness_at(const onset_track_t& track, double t) {
  const std::size_t from = std::size_t(std::max(0.0, t - 0.01) / track.hop_seconds);
  const std::size_t to = std::min(track.loudness.size(), from + std::size_t(0.07 / track.hop_seconds) + 1);
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, track.loudness[i]);
  return peak;
}

// Strength of the music on and between the beats, each above the floor
// the detection function keeps where nothing strikes (a quarter of the way
// from one beat to the next, where neither duple nor triple notes fall).
struct level_evidence_t {
  double bpm = 0;
  double alternation = 0;  // how much every other beat is the stronger one
  double between = 0;      // half way between beats, against on them
  double thirds = 0;       // a third and two thirds of the way, against on them
  int strong_phase = 0;
};

level_evidence_t level_evidence(const onset_track_t& track, const std::vector<double>& beats) {
  level_evidence_t e;
  if (beats.size() < 8) return e;
  std::vector<double> ibi;
  for (std::size_t i = 1; i < beats.size(); ++i) ibi.push_back(beats[i] - beats[i - 1]);
  e.bpm = 60.0 / median(ibi);
  std::vector<double> even, odd, on, mid, third, floor;
  for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
    const double t = beats[i], p = beats[i + 1] - beats[i];
    const double s = df_peak(track, t);
    (i % 2 ? odd : even).push_back(s);
    on.push_back(s);
    mid.push_back(df_peak(track, t + p / 2));
    third.push_back(0.5 * (df_peak(track, t + p / 3) + df_peak(track, t + 2 * p / 3)));
    floor.push_back(0.5 * (df_peak(track, t + p / 4, 0.01) + df_peak(track, t + 3 * p / 4, 0.01)));
  }
  const double base = median(floor);
  const double all = mean(on) - base;
  if (all <= 0) return e;
  // Alternation against the whole strength: a floor that every beat shares
  // still tells strong from weak.
  e.alternation = std::abs(mean(even) - mean(odd)) / mean(on);
  e.strong_phase = mean(odd) > mean(even);
  e.between = std::max(0.0, mean(mid) - base) / all;
  e.thirds = std::max(0.0, mean(third) - base) / all;
  return e;
}

// Every other beat, starting at `phase`.
std::vector<double> every_other(const std::vector<double>& beats, int phase) {
  std::vector<double> out;
  for (std::size_t i = std::size_t(phase); i < beats.size(); i += 2) out.push_back(beats[i]);
  return out;
}

// Beats with one more half way between each two.
std::vector<double> doubled(const std::vector<double>& beats) {
  std::vector<double> out;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    out.push_back(beats[i]);
    if (i + 1 < beats.size()) out.push_back(0.5 * (beats[i] + beats[i + 1]));
  }
  return out;
}

// Compound time heard as three beats a bar of two eighths each: the beats
// are the downbeat and the eighth half way between the bar's other two.
std::vector<double> compound(const std::vector<double>& beats, int phase) {
  std::vector<double> out;
  const long n = long(beats.size());
  for (long j = phase - 3; j < n; j += 3) {
    if (j >= 0) out.push_back(beats[std::size_t(j)]);
    if (j + 1 >= 0 && j + 2 < n) out.push_back(0.5 * (beats[std::size_t(j + 1)] + beats[std::size_t(j + 2)]));
  }
  return out;
}

// The tracker places a beat at the peak of the detection function, which a
// slow attack (bowed strings, pads) moves late. Each beat moves by the
// median distance of the attacks near its neighbours' beats to them.
void align_to_attacks(const onset_track_t& track, std::vector<double>& beats) {
  const std::size_t n = beats.size();
  if (n < 2) return;
  std::vector<double> offset(n, 0.0);
  std::vector<bool> has(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const double period = i + 1 < n ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
    const double reach = 0.2 * period;
    const auto near = std::lower_bound(track.onsets.begin(), track.onsets.end(), beats[i] - reach);
    double best = reach;
    for (auto it = near; it != track.onsets.end() && *it <= beats[i] + reach; ++it)
      if (std::abs(*it - beats[i]) < best) best = std::abs(*it - beats[i]), offset[i] = *it - beats[i], has[i] = true;
  }
  constexpr std::size_t neighbours = 8;
  std::vector<double> moved(beats);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> near;
    for (std::size_t k = i >= neighbours ? i - neighbours : 0; k < std::min(n, i + neighbours + 1); ++k)
      if (has[k]) near.push_back(offset[k]);
    if (near.size() >= 4) moved[i] = beats[i] + median(near);
  }
  beats = std::move(moved);
}

// The tracker's beats sit on whole steps of the detection function (10.7 ms),
// and two encodings of one piece may round a beat to neighbouring steps.
// Each beat goes onto a parabola fitted through the times of its
// neighbours, which follows a ritardando yet averages the rounding away.
void smooth_beats(std::vector<double>& beats) {
  constexpr long reach = 4;
  const long n = long(beats.size());
  if (n < 2 * reach + 1) return;
  std::vector<double> smoothed(beats);
  for (long i = 0; i < n; ++i) {
    const long from = std::clamp(i - reach, 0L, n - 2 * reach - 1);
    // Least squares of t = a + b x + c x^2 over x = k - i.
    double s[5] = {}, r[3] = {};
    for (long k = from; k <= from + 2 * reach; ++k) {
      const double x = double(k - i), t = beats[std::size_t(k)];
      double p = 1;
      for (int e = 0; e < 5; ++e) s[e] += p, p *= x;
      r[0] += t, r[1] += t * x, r[2] += t * x * x;
    }
    // Cramer's rule on the 3x3 normal equations; only a (the value at x = 0) is needed.
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    auto det3 = [](const double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (std::abs(d) < 1e-12) continue;
    const double ma[3][3] = {{r[0], s[1], s[2]}, {r[1], s[2], s[3]}, {r[2], s[3], s[4]}};
    const double fitted = det3(ma) / d;
    // A beat the music itself moves (a pushed accent) stays where it was.
    if (std::abs(fitted - beats[std::size_t(i)]) < 0.02) smoothed[std::size_t(i)] = fitted;
  }
  beats = std::move(smoothed);
}

// The beats from the first sound to the last: none in the silence before
// or after the music (sound: a hop louder than -60 dB).
void trim_to_music(const onset_track_t& track, std::vector<double>& beats) {
  constexpr float silence = 1e-3f;
  const auto& l = track.loudness;
  const auto first = std::find_if(l.begin(), l.end(), [&](float v) { return v > silence; });
  if (first == l.end()) return beats.clear();
  const auto last = std::find_if(l.rbegin(), l.rend(), [&](float v) { return v > silence; });
  const double from = double(first - l.begin()) * track.hop_seconds - snap_distance;
  const double to = double(l.rend() - last) * track.hop_seconds + snap_distance;
  std::vector<double> kept;
  for (double t : beats)
    if (t >= from && t <= to) kept.push_back(t);
  beats = std::move(kept);
}

// Pitch classes of the frames from `from` to `to`, scaled to unit length.
std::array<double, 12> chroma_between(const std::vector<std::array<float, 12>>& frames, const onset_track_t& track,
                                      double from, double to) {
  std::array<double, 12> sum{};
  // Frame j is centred on (j + 1) * hop - 4 * hop... see onset_track: its
  // window ends (j + 1) hops in and spans four of them.
  const double hop = track.frame_hop_seconds;
  for (long j = std::max(0L, long(from / hop) + 1); j < long(frames.size()); ++j) {
    const double centre = double(j + 1) * hop - 2 * hop;
    if (centre < from) continue;
    if (centre >= to) break;
    for (int k = 0; k < 12; ++k) sum[std::size_t(k)] += frames[std::size_t(j)][std::size_t(k)];
  }
  double norm = 0;
  for (double v : sum) norm += v * v;
  norm = std::sqrt(norm);
  if (norm > 0)
    for (double& v : sum) v /= norm;
  return sum;
}

// How much the low band's energy rises at t (a kick, a bass note), not
// how much there is: a held bass note is no accent.
double low_at(const onset_track_t& track, double t) {
  const double hop = track.frame_hop_seconds;
  const long j = long(std::lround(t / hop + 1));
  double peak = 0;
  for (long k = std::max(2L, j - 1); k <= std::min(long(track.low.size()) - 1, j + 2); ++k)
    peak = std::max(peak, double(track.low[std::size_t(k)]) - double(track.low[std::size_t(k - 2)]));
  return peak;
}

void standardise(std::vector<double>& v) {
  const double m = mean(v);
  double var = 0;
  for (double x : v) var += (x - m) * (x - m);
  const double sd = v.size() > 1 ? std::sqrt(var / double(v.size() - 1)) : 0;
  for (double& x : v) x = sd > 1e-12 ? (x - m) / sd : 0;
}

struct bars_t {
  int per_bar = 4;
  int phase = 0;       // index of the first downbeat among the beats
  double margin = 0;   // how far the chosen phase beat the next best
};

using chroma_t = std::array<double, 12>;

double distance_of_sums(const chroma_t& a, const chroma_t& b) {
  double dot = 0, na = 0, nb = 0;
  for (int k = 0; k < 12; ++k)
    dot += a[std::size_t(k)] * b[std::size_t(k)], na += a[std::size_t(k)] * a[std::size_t(k)],
        nb += b[std::size_t(k)] * b[std::size_t(k)];
  return na > 0 && nb > 0 ? 1 - dot / std::sqrt(na * nb) : 0;
}

// What each beat sounds like: its pitch classes (all and bass) and accent.
struct beat_sound_t {
  std::vector<chroma_t> chroma, bass;
  std::vector<double> low, attack, loud;
};

beat_sound_t beat_sounds(const onset_track_t& track, const std::vector<double>& beats) {
  beat_sound_t s;
  const std::size_t n = beats.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double to = i + 1 < n ? beats[i + 1] : beats[i] + (beats[i] - beats[std::max<std::size_t>(i, 1) - 1]);
    s.chroma.push_back(chroma_between(track.chroma, track, beats[i], to));
    s.bass.push_back(chroma_between(track.bass_chroma, track, beats[i], to));
    s.low.push_back(std::log1p(low_at(track, beats[i]) * 1e3));
    s.attack.push_back(df_peak(track, beats[i]));
    s.loud.push_back(loudness_at(track, beats[i]));
  }
  standardise(s.low), standardise(s.attack), standardise(s.loud);
  return s;
}

// How strongly each beat opens a bar of m beats: how the harmony of the m
// beats from it differs from the m before (all pitches and the bass), and
// its accent (low band and attack).
std::vector<double> bar_evidence(const beat_sound_t& s, int m) {
  const std::size_t n = s.chroma.size();
  std::vector<double> change(n, 0), bass(n, 0);
  auto sum = [&](const std::vector<chroma_t>& c, std::size_t from, std::size_t to) {
    chroma_t total{};
    for (std::size_t i = from; i < std::min(to, n); ++i)
      for (int k = 0; k < 12; ++k) total[std::size_t(k)] += c[i][std::size_t(k)];
    return total;
  };
  const std::size_t w = std::size_t(m);
  for (std::size_t i = 1; i < n; ++i) {
    const std::size_t from = i >= w ? i - w : 0;
    change[i] = distance_of_sums(sum(s.chroma, from, i), sum(s.chroma, i, i + w));
    bass[i] = distance_of_sums(sum(s.bass, from, i), sum(s.bass, i, i + w));
  }
  standardise(change), standardise(bass);
  std::vector<double> evidence(n);
  for (std::size_t i = 0; i < n; ++i) evidence[i] = change[i] + 0.5 * bass[i] + s.low[i] + 0.25 * s.attack[i] + 0.5 * s.loud[i];
  return evidence;
}

// The metre and phase whose downbeats stand out most from the other beats.
bars_t find_bars(const beat_sound_t& sound, int beats_per_bar) {
  bars_t best;
  double best_score = -1e9;
  const int metres[] = {4, 3, 2};
  for (int m : metres) {
    if (beats_per_bar > 0 && m != beats_per_bar) continue;
    const std::vector<double> evidence = bar_evidence(sound, m);
    std::vector<double> scores;
    for (int p = 0; p < m; ++p) {
      std::vector<double> on, off;
      for (std::size_t i = 1; i < evidence.size(); ++i) (int(i % std::size_t(m)) == p ? on : off).push_back(evidence[i]);
      scores.push_back(mean(on) - mean(off));
    }
    const int p = int(std::max_element(scores.begin(), scores.end()) - scores.begin());
    std::vector<double> rest = scores;
    rest.erase(rest.begin() + p);
    const double margin = scores[std::size_t(p)] - *std::max_element(rest.begin(), rest.end());
    if (scores[std::size_t(p)] > best_score) best_score = scores[std::size_t(p)], best = {m, p, margin};
  }
  if (beats_per_bar > 0 && beats_per_bar != 2 && beats_per_bar != 3 && beats_per_bar != 4) {
    // A metre it does not look for: bars start on the phase that opens them best.
    const int m = beats_per_bar;
    const std::vector<double> evidence = bar_evidence(sound, m);
    std::vector<double> scores(std::size_t(m), 0.0);
    std::vector<int> counts(std::size_t(m), 0);
    for (std::size_t i = 1; i < evidence.size(); ++i) scores[i % std::size_t(m)] += evidence[i], ++counts[i % std::size_t(m)];
    int p = 0;
    for (int k = 1; k < m; ++k)
      if (counts[std::size_t(k)] && scores[std::size_t(k)] / counts[std::size_t(k)] >
                                         (counts[std::size_t(p)] ? scores[std::size_t(p)] / counts[std::size_t(p)] : -1e9))
        p = k;
    best = {m, p, 1};
  }
  return best;
}

// Stretches of steady tempo over the beats: a new one where the tempo of the
// next few beats leaves the stretch's own by more than same_tempo.
void steady_stretches(const std::vector<beat_t>& beats, beat_map_t& map) {
  map.tempos.clear();
  map.tempo = 0;
  if (beats.size() < 2) return;
  std::vector<double> ibi;
  for (std::size_t i = 1; i < beats.size(); ++i) ibi.push_back(beats[i].time - beats[i - 1].time);
  constexpr std::size_t span = 4;
  auto local = [&](std::size_t i) {
    std::vector<double> w(ibi.begin() + long(i), ibi.begin() + long(std::min(ibi.size(), i + span)));
    return median(w);
  };
  std::size_t start = 0;
  std::vector<double> current;
  double longest = 0;
  auto close = [&](std::size_t end) {
    const double bpm = 60.0 / median(current.size() >= span + 2 ? std::vector<double>(current.begin() + 2, current.end()) : current);
    map.tempos.push_back({beats[start].time, bpm});
    const double length = beats[end].time - beats[start].time;
    if (length >= longest) longest = length, map.tempo = bpm;
  };
  for (std::size_t i = 0; i < ibi.size(); ++i) {
    // The tracker eases from one tempo into the next over a few beats: the
    // first two intervals of a stretch do not set its tempo.
    if (current.size() >= span + 2) {
      const double m = median(std::vector<double>(current.begin() + 2, current.end()));
      if (std::abs(local(i) - m) > same_tempo * m && std::abs(ibi[i] - m) > same_tempo * m && i + span <= ibi.size()) {
        close(i);
        start = i;
        current.clear();
      }
    }
    current.push_back(ibi[i]);
  }
  close(beats.size() - 1);
}

// Where the beats' tempo settles into a new one: each stretch's first beat
// index and its period, by the same rule as steady_stretches.
std::vector<std::pair<std::size_t, double>> stretch_starts(const std::vector<double>& times) {
  std::vector<beat_t> beats;
  for (double t : times) beats.push_back({t, 0, 1});
  beat_map_t map;
  steady_stretches(beats, map);
  std::vector<std::pair<std::size_t, double>> starts;
  for (const tempo_change_t& c : map.tempos) {
    const auto at = std::lower_bound(times.begin(), times.end(), c.time - 1e-9);
    starts.push_back({std::size_t(at - times.begin()), 60.0 / c.bpm});
  }
  return starts;
}

// The tracker's tempo path moves a few seconds ahead of a sudden change, and
// the beats it places meanwhile fall between the two grids. Around each
// change the old grid runs on and the new one runs back; the change goes
// where the attacks best support the old grid before it and the new after.
void mend_tempo_changes(const onset_track_t& track, std::vector<double>& times) {
  double done = -1;
  for (;;) {
    const auto starts = stretch_starts(times);
    std::size_t s = 1;
    // Only a sudden change between two long stretches; a ramp is left as tracked.
    auto sudden = [&](std::size_t k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1].first : times.size();
      return std::abs(starts[k].second / starts[k - 1].second - 1) > 0.1 && starts[k].first - starts[k - 1].first >= 8 &&
             end - starts[k].first >= 8;
    };
    while (s < starts.size() && (times[starts[s].first] <= done || !sudden(s))) ++s;
    if (s >= starts.size()) return;
    const std::size_t cut = starts[s].first;
    const std::size_t a = cut - 2;
    const std::size_t b = cut + 8;
    const double pa = starts[s - 1].second, pb = starts[s].second;
    const double ta = times[a], tb = times[b];
    std::vector<double> old_grid, new_grid;
    for (double t = ta + pa; t < tb - 0.5 * pb; t += pa) old_grid.push_back(t);
    for (double t = tb - pb; t > ta + 0.5 * pa; t -= pb) new_grid.insert(new_grid.begin(), t);
    double best_score = -1, best_change = tb;
    for (double change : new_grid) {
      double score = 0;
      for (double t : old_grid)
        if (t < change - 0.5 * pa) score += df_peak(track, t);
      for (double t : new_grid)
        if (t >= change) score += df_peak(track, t);
      if (score > best_score) best_score = score, best_change = change;
    }
    std::vector<double> mended(times.begin(), times.begin() + long(a) + 1);
    for (double t : old_grid)
      if (t < best_change - 0.5 * pa) mended.push_back(t);
    for (double t : new_grid)
      if (t >= best_change) mended.push_back(t);
    mended.insert(mended.end(), times.begin() + long(b), times.end());
    times = std::move(mended);
    done = tb;
  }
}

// Where the map is unsure: bar 1 when the downbeat phase barely won, tempo
// changes, and stretches of beats the music hardly sounds.
void find_unsure(const onset_track_t& track, const bars_t& bars, beat_map_t& map) {
  const auto& beats = map.beats;
  map.unsure.clear();
  if (beats.empty()) return;
  std::vector<unsure_t> found;
  if (bars.margin < 0.35) {
    const double from = beats.front().time;
    const std::size_t bar2 = std::min(beats.size() - 1, std::size_t(bars.phase + 2 * bars.per_bar));
    found.push_back({from, beats[bar2].time, "bar-1"});
  }
  for (std::size_t i = 1; i < map.tempos.size(); ++i) {
    const double t = map.tempos[i].time;
    const double period = 60.0 / map.tempos[i].bpm;
    found.push_back({std::max(0.0, t - 2 * period), t + 2 * period, "tempo"});
  }
  // Beats whose attack is far below the music's usual one.
  std::vector<double> strength;
  for (const beat_t& b : beats) strength.push_back(df_peak(track, b.time));
  const double usual = median(strength);
  std::size_t run = 0;
  for (std::size_t i = 0; i <= beats.size(); ++i) {
    const bool weak = i < beats.size() && strength[i] < 0.15 * usual;
    if (weak) {
      ++run;
      continue;
    }
    if (run >= 4) found.push_back({beats[i - run].time, beats[i - 1].time, "quiet"});
    run = 0;
  }
  std::sort(found.begin(), found.end(), [](const unsure_t& a, const unsure_t& b) { return a.from < b.from; });
  map.unsure = std::move(found);
}

}  // namespace

// The level a listener taps. Harmony moves once a bar, so the metre the
// tracker's beats fall into shows a level it got wrong: two beats a bar with
// strong attacks half way between them are the halves of a fast four; three
// a bar with strong attacks between them are a compound bar's eighths in
// pairs. Otherwise the tracker's level stands.
static std::vector<double> tapped_level(const onset_track_t& track, const std::vector<double>& beats) {
  // Hi-hats between the kicks can draw the tracker onto the off-beats: the
  // beat is where the low band and the loudness rise, so when they rise many
  // times more half way between, the halves are the beats.
  double on = 0, off = 0;
  for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
    const double mid = 0.5 * (beats[i] + beats[i + 1]);
    on += low_at(track, beats[i]) + 1e-3 * loudness_at(track, beats[i]);
    off += low_at(track, mid) + 1e-3 * loudness_at(track, mid);
  }
  if (off > 20 * on) {
    std::vector<double> halves;
    const double before = beats[0] - 0.5 * (beats[1] - beats[0]);
    if (!track.onsets.empty() && before >= track.onsets.front() - snap_distance) halves.push_back(before);
    for (std::size_t i = 0; i + 1 < beats.size(); ++i) halves.push_back(0.5 * (beats[i] + beats[i + 1]));
    return tapped_level(track, halves);
  }
  const level_evidence_t e = level_evidence(track, beats);
  const bars_t bars = find_bars(beat_sounds(track, beats), 0);
  // Every other beat far stronger: the tracker counts eighths of a slow beat.
  if (e.alternation > 0.4 && e.bpm > 120) return tapped_level(track, every_other(beats, e.strong_phase));
  if (bars.per_bar == 2 && e.between > 0.15 && e.between > e.thirds && 2 * e.bpm <= 190) return doubled(beats);
  if (bars.per_bar == 3 && e.between > 0.5 && e.between > e.thirds) return compound(beats, bars.phase);
  return beats;
}

void track_beats(const onset_track_t& track, int beats_per_bar, beat_map_t& map) {
  map.beats.clear();
  map.tempos.clear();
  map.unsure.clear();
  map.tempo = 0;
  map.beats_per_bar = beats_per_bar > 0 ? beats_per_bar : 4;
  std::vector<double> times = tracked_beats(track);
  trim_to_music(track, times);
  align_to_attacks(track, times);
  if (times.size() < 8) return;
  times = tapped_level(track, times);
  mend_tempo_changes(track, times);
  smooth_beats(times);
  align_to_attacks(track, times);
  const bars_t bars = find_bars(beat_sounds(track, times), beats_per_bar);
  map.beats_per_bar = bars.per_bar;
  for (double t : times) map.beats.push_back({std::max(0.0, t), 0, 1});
  number_beats(map.beats, std::size_t(bars.phase), bars.per_bar);
  steady_stretches(map.beats, map);
  find_unsure(track, bars, map);
}

}  // namespace hokuva::detail
