#include "beat_tracker.h"

#include "attack_fit.h"
#include "bar_finder.h"
#include "beat_confidence.h"
#include "beat_level.h"
#include "beat_timing.h"
#include "qm_module.h"

namespace hokuva::detail {

namespace {

// qm-dsp's tracker: a tempo path through the detection function, then the
// beats that best fit both it and the peaks.
std::vector<double> tracked_beats(const onset_track_t& track) {
  std::vector<double> df = track.df;
  if (df.size() < 64) return {};
  // The first values see the frame start, not the music.
  df[0] = df[1] = 0;
  const double rate = 1.0 / track.df_hop_seconds;
  // The tracker's prior is written for 44.1 kHz at 512 a step: scaled, it
  // centres on 120 a minute at our step too.
  const double prior = 120.0 * (44100.0 / 512.0) / rate;
  const qm_track_fn track_with = qm_track();
  if (!track_with) return {};
  std::vector<double> beats(df.size());
  beats.resize(track_with(df.data(), df.size(), rate, prior, beats.data()));
  std::vector<double> times;
  for (double b : beats) times.push_back(b * track.df_hop_seconds);
  return times;
}

}  // namespace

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
  align_to_attacks(track, times);
  // The tracker's beats wander by tens of milliseconds where attacks are
  // soft, and differently for each encoding: each goes onto its attacks.
  fit_to_attacks(track, times);
  const bars_t bars = find_bars(beat_sounds(track, times), beats_per_bar);
  map.beats_per_bar = bars.per_bar;
  // Three beats a bar divided in three would be 9/8, rare beside a waltz
  // with triplets in it: only 6/8 and 12/8 are told.
  map.beat_eighths = bars.per_bar != 3 && compound_beats(track, times) ? 3 : 2;
  for (double t : times) map.beats.push_back({std::max(0.0, t), 0, 1});
  number_beats(map.beats, std::size_t(bars.phase), bars.per_bar);
  steady_stretches(map.beats, map);
  find_unsure(track, bars, map);
}

}  // namespace hokuva::detail
