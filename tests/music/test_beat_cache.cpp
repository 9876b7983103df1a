// The .beats file as a cache: analysed once, then read with the user's edits
// until the music changes. Analyses are counted through the analyser seam.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "hokuva/music/beat_cache.h"
#include "hokuva/music/beats_file.h"
#include "music_tracks.h"
#include "test_support/run_program.h"

namespace {

// Gives each test a folder with 8 s of clicks at 120 a minute and no .beats file yet. Tests call
// load() as a program would, change the music or the .beats text between calls, and read
// m_analyses to tell whether the file was used or the music analysed again.
class BeatCache : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = music_test::testdir();
    m_music = (m_dir / "song.flac").string();
    m_beats = (m_dir / "song.beats").string();
    music_test::track_t t;
    t.seconds = 8;
    // A fatal failure inside a helper only leaves that helper. This macro ends the set-up too, so
    // no test runs without its music.
    ASSERT_NO_FATAL_FAILURE(music_test::make_track(t, m_music));
  }

  // The lambda counts and then passes the call on to the real analyser, so the maps are genuine
  // and only the number of analyses is observed.
  bool load(hokuva::beat_map_t& map, int beats_per_bar = 4) {
    hokuva::analysis_options_t options;
    options.beats_per_bar = beats_per_bar;
    return hokuva::load_or_analyse(m_music, m_beats, map, options,
                                   [this](const std::string& path, hokuva::beat_map_t& m, const hokuva::analysis_options_t& o) {
                                     ++m_analyses;
                                     return hokuva::analyse_music(path, m, o);
                                   });
  }

  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next load. One call may add several lines joined by newlines.
  void append(const std::string& line) {
    std::ofstream(m_beats, std::ios::app) << line << '\n';
  }

  std::filesystem::path m_dir;
  std::string m_music, m_beats;
  // Counts over the whole test and is not reset between loads, so the expected numbers are running
  // totals.
  int m_analyses = 0;
};

TEST_F(BeatCache, AnalysesOnceThenReadsTheFile) {
  hokuva::beat_map_t first, second;
  ASSERT_TRUE(load(first));
  EXPECT_EQ(m_analyses, 1);
  ASSERT_TRUE(std::filesystem::exists(m_beats));
  EXPECT_NEAR(first.tempo, 120, 1.2);
  ASSERT_TRUE(load(second));
  EXPECT_EQ(m_analyses, 1);
  // Comparing the text covers everything the format writes, not just a few chosen fields.
  EXPECT_EQ(hokuva::format_beats(second), hokuva::format_beats(first));
}

TEST_F(BeatCache, HandEditsSurviveWhileTheMusicIsTheSame) {
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  // Move beat 1.2 by hand and add markers.
  std::string text = test_support::read_file(m_beats);
  // The space before and the newline after keep the search from matching a longer number. The
  // position found is the end of the time, and the newline before it marks the start of the line,
  // so only the time is replaced.
  const std::size_t at = text.find(" beat 1.2\n");
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = text.rfind('\n', at) + 1;
  text.replace(start, at - start, "0.520");
  std::ofstream(m_beats, std::ios::trunc) << text;
  append("marker drop 4.000");
  append("marker intro 0.250");
  // A touch (or a copy) changes only the modification time: still the same music.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  // Sets both the access and the modification time to a moment in 2001 and leaves the content as
  // it was.
  ASSERT_EQ(utimensat(AT_FDCWD, m_music.c_str(), times, 0), 0);

  ASSERT_TRUE(load(map));
  EXPECT_EQ(m_analyses, 1);
  ASSERT_EQ(map.markers.size(), 2u);
  // "drop" comes first though "intro" is earlier in time: markers read from the file keep the
  // order of their lines.
  EXPECT_EQ(map.markers[0].name, "drop");
  const hokuva::beat_t* moved = hokuva::find_beat(map, 1, 2);
  ASSERT_NE(moved, nullptr);
  EXPECT_DOUBLE_EQ(moved->time, 0.52);
}

TEST_F(BeatCache, OtherMusicIsAnalysedAgainKeepingMarkers) {
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  append("marker drop 4.000");
  music_test::track_t faster;
  faster.bpm = 140;
  faster.seconds = 8;
  // Written over the same path, so only the content can tell the cache that this is other music.
  ASSERT_NO_FATAL_FAILURE(music_test::make_track(faster, m_music));
  ASSERT_TRUE(load(map));
  EXPECT_EQ(m_analyses, 2);
  EXPECT_NEAR(map.tempo, 140, 1.4);
  ASSERT_EQ(map.markers.size(), 1u);
  EXPECT_EQ(map.markers[0].name, "drop");
  // The file now holds the new analysis: read again without analysing.
  ASSERT_TRUE(load(map));
  EXPECT_EQ(m_analyses, 2);
  EXPECT_NEAR(map.tempo, 140, 1.4);
}

TEST_F(BeatCache, TapsAndDownbeatsOutliveANewAnalysis) {
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  // Four taps a little off the analysed beats, and bar 1 a beat later.
  append("tap 2.020\ntap 2.520\ntap 3.020\ntap 3.520");
  append("downbeat 0.500");
  ASSERT_TRUE(load(map));
  EXPECT_EQ(m_analyses, 1);
  const hokuva::beat_t* one = hokuva::find_beat(map, 1, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(one->time, 0.5, 0.02);
  // With bar 1 starting at 0.5 s and beats 0.5 s apart, beats 1.2, 1.3 and 1.4 fall at 1.0, 1.5
  // and 2.0 s, so the first tap belongs to beat 1.4.
  ASSERT_NE(hokuva::find_beat(map, 1, 4), nullptr);
  // The narrow tolerance shows that the tap's own time is used, not a mean with the analysed 2.0
  // s.
  EXPECT_NEAR(hokuva::find_beat(map, 1, 4)->time, 2.02, 1e-9) << "a tapped beat";
  music_test::track_t other;
  // Half a second longer at the same tempo: other music to the cache, yet the beats stay where the
  // taps expect them.
  other.seconds = 8.5;
  ASSERT_NO_FATAL_FAILURE(music_test::make_track(other, m_music));
  ASSERT_TRUE(load(map));
  EXPECT_EQ(m_analyses, 2);
  EXPECT_EQ(map.taps.size(), 4u);
  ASSERT_EQ(map.downbeats.size(), 1u);
  EXPECT_NEAR(hokuva::find_beat(map, 1, 4)->time, 2.02, 1e-9) << "the taps laid over the new analysis";
}

TEST_F(BeatCache, OtherBeatsPerBarAnalyseAgain) {
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  // The file on disk was made with 4 beats a bar, so it cannot answer a request for 3 even though
  // the music is unchanged.
  ASSERT_TRUE(load(map, 3));
  EXPECT_EQ(m_analyses, 2);
  EXPECT_EQ(map.beats_per_bar, 3);
}

TEST_F(BeatCache, ABrokenFileIsReportedAndLeftAlone) {
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  append("12.000 beat 99.9");
  const std::string before = test_support::read_file(m_beats);
  // Every line ends in a newline, so the count of newlines is the number of the last line, the one
  // just appended.
  const std::size_t line = std::size_t(std::count(before.begin(), before.end(), '\n'));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load(map));
  const std::string err = testing::internal::GetCapturedStderr();
  // A search backwards from position 0 can only match there, so this checks that the message
  // starts with the file and line.
  EXPECT_EQ(err.rfind(m_beats + ":" + std::to_string(line) + ": ", 0), 0u) << err;
  EXPECT_EQ(m_analyses, 1);
  // The user's edits may be in that file, so a failed load must not replace it with a new
  // analysis.
  EXPECT_EQ(test_support::read_file(m_beats), before);
}

TEST_F(BeatCache, MissingMusicFails) {
  hokuva::beat_map_t map;
  std::filesystem::remove(m_music);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load(map));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("song.flac"), std::string::npos);
  EXPECT_EQ(m_analyses, 0);
}

TEST(BeatsPath, SitsBesideTheScript) {
  EXPECT_EQ(hokuva::beats_path_for("shows/finale.toml"), "shows/finale.beats");
  EXPECT_EQ(hokuva::beats_path_for("finale"), "finale.beats");
}

}  // namespace

namespace {

// The cache is written under a temporary name of its own: a link planted at
// the name once used is never followed, so the file it names is untouched.
// A .beats that is a FIFO or a device is refused by name, never read.
class BeatCacheFiles : public BeatCache {};

TEST_F(BeatCacheFiles, APlantedLinkIsNotFollowedAndAFifoIsRefused) {
  const std::filesystem::path victim = m_dir / "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, m_beats + ".new");
  hokuva::beat_map_t map;
  ASSERT_TRUE(load(map));
  EXPECT_EQ(test_support::read_file(victim), "keep");
  ASSERT_TRUE(hokuva::read_beats_file(m_beats, map));

  std::filesystem::remove(m_beats);
  // Opening a FIFO for reading normally waits for a writer, so a load that did so would hang here
  // instead of failing.
  ASSERT_EQ(::mkfifo(m_beats.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load(map));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), m_beats + ": is a FIFO, not a regular file\n");
  std::filesystem::remove(m_beats);
  // Reading this device never reaches an end. The check has to look through the link, since the
  // expected message names the kind of the target.
  std::filesystem::create_symlink("/dev/zero", m_beats);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load(map));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), m_beats + ": is a character device, not a regular file\n");
}

}  // namespace
