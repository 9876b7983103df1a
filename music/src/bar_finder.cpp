/*
 * Turns beats into bars in two calls: beat_sounds measures each beat's harmony and accent, and
 * find_bars weighs those measurements for each candidate metre. For a metre of m beats, every
 * phase from 0 to m - 1 is scored by how far the evidence on its beats exceeds that on the rest.
 * The highest score gives the metre and phase.
 */
#include "bar_finder.h"

#include <algorithm>
#include <cmath>

#include "beat_signal.h"

namespace hokuva::detail {

namespace {

// Cosine distance, so only the balance of pitch classes counts and not how loud the spans are. A
// silent span gives 0, no change, which also avoids dividing by zero.
double distance_of_sums(const chroma_t& a, const chroma_t& b) {
  double dot = 0, na = 0, nb = 0;
  for (int k = 0; k < 12; ++k)
    dot += a[std::size_t(k)] * b[std::size_t(k)], na += a[std::size_t(k)] * a[std::size_t(k)],
        nb += b[std::size_t(k)] * b[std::size_t(k)];
  return na > 0 && nb > 0 ? 1 - dot / std::sqrt(na * nb) : 0;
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
    // Near the start the span before is cut short: with m = 4 and i = 2, beats 0 and 1 are
    // compared with beats 2 to 5.
    const std::size_t from = i >= w ? i - w : 0;
    change[i] = distance_of_sums(sum(s.chroma, from, i), sum(s.chroma, i, i + w));
    bass[i] = distance_of_sums(sum(s.bass, from, i), sum(s.bass, i, i + w));
  }
  standardise(change), standardise(bass);
  std::vector<double> evidence(n);
  for (std::size_t i = 0; i < n; ++i) evidence[i] = change[i] + 0.5 * bass[i] + s.low[i] + 0.25 * s.attack[i] + 0.5 * s.loud[i];
  return evidence;
}

}  // namespace

beat_sound_t beat_sounds(const onset_track_t& track, const std::vector<double>& beats) {
  beat_sound_t s;
  const std::size_t n = beats.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The last beat has no next one, so it borrows the interval before it; a lone beat gets an
    // empty span.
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
      // Beat 0 is left out because nothing before it can show a change. With m = 4 and p = 1,
      // beats 1, 5, 9 and so on are the downbeats.
      for (std::size_t i = 1; i < evidence.size(); ++i) (int(i % std::size_t(m)) == p ? on : off).push_back(evidence[i]);
      scores.push_back(mean(on) - mean(off));
    }
    const int p = int(std::max_element(scores.begin(), scores.end()) - scores.begin());
    std::vector<double> rest = scores;
    rest.erase(rest.begin() + p);
    // The margin compares phases within one metre, not one metre with another.
    const double margin = scores[std::size_t(p)] - *std::max_element(rest.begin(), rest.end());
    // The strict comparison lets the earlier metre keep a tie, 4 before 3 before 2.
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
    // No runner-up is measured here; the fixed margin of 1 stays above the 0.35 under which
    // find_unsure marks bar 1.
    best = {m, p, 1};
  }
  return best;
}

}  // namespace hokuva::detail
