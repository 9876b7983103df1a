// The analysis against music whose beats are known: most beats within 15 ms,
// the tempo within 1 %, bars starting on the accented beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hokuva/music/beat_analysis.h"
#include "music_tracks.h"
#include "test_support/run_program.h"

namespace {

using music_test::track_t;
using music_test::voice_t;

struct analysis_case {
  const char* name;
  const char* file;  // its extension picks the encoder
  track_t track;
};

// Test output then shows the case by its name. Without this operator GoogleTest would print the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const analysis_case& c) { return out << c.name; }

class KnownBeats : public testing::TestWithParam<analysis_case> {};

// The found beat nearest t.
double nearest(const hokuva::beat_map_t& map, double t) {
  // Starting this far off makes an empty map count as a miss for every true beat, with no special
  // case.
  double best = 1e9;
  for (const hokuva::beat_t& b : map.beats)
    if (std::abs(b.time - t) < std::abs(best - t)) best = b.time;
  return best;
}

// Renders the track, analyses it, then compares the map with the computed beats. Matching the true
// beats alone would let a map crowded with extra beats pass, so the number of beats found is
// bounded from above as well. With 40 true beats, at least 38 must have a found beat within 15 ms,
// and the map may hold at most 42.
TEST_P(KnownBeats, BeatsTempoAndBarsMatch) {
  const analysis_case& c = GetParam();
  const auto path = music_test::testdir() / c.file;
  ASSERT_NO_FATAL_FAILURE(music_test::make_track(c.track, path));
  hokuva::beat_map_t map;
  hokuva::analysis_options_t options;
  options.beats_per_bar = c.track.beats_per_bar;
  ASSERT_TRUE(hokuva::analyse_music(path.string(), map, options));

  const std::vector<double> truth = music_test::true_beats(c.track);
  std::size_t close = 0;
  for (double t : truth) close += std::abs(nearest(map, t) - t) <= 0.015;
  EXPECT_GE(double(close), 0.95 * double(truth.size())) << close << " of " << truth.size();
  // No beats of its own between the true ones either.
  EXPECT_LE(double(map.beats.size()), 1.05 * double(truth.size()));

  // A tempo per steady stretch.
  if (c.track.change_at > 0) {
    // Fatal on purpose, because the next lines index both entries.
    ASSERT_EQ(map.tempos.size(), 2u);
    EXPECT_NEAR(map.tempos[0].bpm, c.track.bpm, 0.01 * c.track.bpm);
    EXPECT_NEAR(map.tempos[1].bpm, c.track.second_bpm, 0.01 * c.track.second_bpm);
    // The change may be placed up to one beat of the new tempo away, plus the usual 15 ms. At 130
    // a minute that is 60 / 130 + 0.015, about 0.477 s.
    EXPECT_NEAR(map.tempos[1].time, c.track.change_at, 60 / c.track.second_bpm + 0.015);
  } else {
    ASSERT_EQ(map.tempos.size(), 1u);
    EXPECT_NEAR(map.tempo, c.track.bpm, 0.01 * c.track.bpm);
  }
  EXPECT_NEAR(map.duration, c.track.seconds, 0.05);
  // Integer arithmetic, rounded down: 40 true beats need 38 onsets.
  EXPECT_GE(map.onsets.size(), truth.size() * 95 / 100);

  // Bar 1 starts on the first accented beat, and every bar is whole.
  EXPECT_EQ(map.beats_per_bar, c.track.beats_per_bar);
  // Points into map.beats, so the map must stay unchanged while it is in use.
  const hokuva::beat_t* downbeat = nullptr;
  for (const hokuva::beat_t& b : map.beats)
    if (b.bar == 1 && b.beat == 1) downbeat = &b;
  ASSERT_NE(downbeat, nullptr);
  // The index counts true beats from 0, so a first_downbeat of 2 means bar 1 starts at the third
  // one.
  EXPECT_NEAR(downbeat->time, truth[std::size_t(c.track.first_downbeat)], 0.015);
  for (const hokuva::beat_t& b : map.beats) EXPECT_LE(b.beat, c.track.beats_per_bar);
}

track_t clicks(double bpm) {
  track_t t;
  t.bpm = bpm;
  return t;
}

track_t kick_and_hats(double bpm, double hat_level) {
  track_t t;
  t.voice = voice_t::kick_and_hats;
  t.bpm = bpm;
  t.hat_level = hat_level;
  return t;
}

// One beat comes before the first accent, so bar 1 must start on the second beat and the bars must
// be counted in threes.
track_t waltz() {
  track_t t = clicks(132);
  t.beats_per_bar = 3;
  t.first_downbeat = 1;
  return t;
}

// 24 s at 100 a minute are 40 beats, so the change falls exactly on a beat, as change_at requires.
// The other 24 s at 130 hold 52 beats.
track_t tempo_change() {
  track_t t;
  t.voice = voice_t::drums;
  t.bpm = 100;
  t.seconds = 48;
  t.change_at = 24;  // beat 40 at 100 per minute
  t.second_bpm = 130;
  return t;
}

track_t pickup() {
  track_t t;
  t.voice = voice_t::drums;
  t.bpm = 112;
  t.first_downbeat = 2;
  return t;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Music, KnownBeats,
    testing::Values(analysis_case{"clicks_96", "clicks96.flac", clicks(96)},
                    analysis_case{"clicks_120", "clicks120.flac", clicks(120)},
                    analysis_case{"clicks_140_mp3", "clicks140.mp3", clicks(140)},
                    analysis_case{"off_beat_hats_120", "hats120.flac", kick_and_hats(120, 0.35)},
                    analysis_case{"loud_off_beat_hats_96", "hats96.ogg", kick_and_hats(96, 0.7)},
                    analysis_case{"three_beats_a_bar", "waltz.flac", waltz()},
                    analysis_case{"drums_with_a_pickup", "pickup.flac", pickup()},
                    analysis_case{"drums_changing_tempo", "change.flac", tempo_change()}),
    [](const testing::TestParamInfo<analysis_case>& info) { return std::string(info.param.name); });

// Silence has no beat: an empty map, not a failure.
TEST(Analysis, SilenceGivesNoBeats) {
  const auto dir = music_test::testdir();
  const auto silent = dir / "nothing.flac";
  const auto made = test_support::run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "5", silent.string()},
      dir);
  ASSERT_EQ(made.status, 0) << made.err;
  hokuva::beat_map_t map;
  // The call has to succeed here: finding no beat is told by the empty map and a tempo of 0, while
  // the duration is still measured.
  ASSERT_TRUE(hokuva::analyse_music(silent.string(), map));
  EXPECT_TRUE(map.beats.empty());
  EXPECT_EQ(map.tempo, 0);
  EXPECT_NEAR(map.duration, 5, 0.05);
}

TEST(Analysis, UnreadableMusicFailsWithOneLine) {
  const auto dir = music_test::testdir();
  const auto path = dir / "not_music.flac";
  { std::FILE* f = std::fopen(path.c_str(), "w"); std::fputs("not music at all\n", f); std::fclose(f); }
  hokuva::beat_map_t map;
  // Only the first failure is captured. The call on the missing file below comes after the capture
  // has ended, so its message goes to the test's own output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::analyse_music(path.string(), map));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(path.string()), std::string::npos) << err;
  EXPECT_FALSE(hokuva::analyse_music((dir / "missing.flac").string(), map));
}

}  // namespace
