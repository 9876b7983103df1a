// hokuva-show beats MUSIC: the beat map as .beats text on standard output.
#include <gtest/gtest.h>

#include "hokuva/music/beats_file.h"
#include "music_tracks.h"
#include "test_support/run_program.h"

namespace {

// The program is run as a separate process, so these tests see its exit status and both output
// streams as a user would.
const std::string tool = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";

TEST(BeatsCommand, PrintsTheBeatsFileOfTheMusic) {
  const auto dir = music_test::testdir();
  const auto music = dir / "waltz.flac";
  music_test::track_t t;
  t.bpm = 150;
  t.seconds = 8;
  t.beats_per_bar = 3;
  ASSERT_NO_FATAL_FAILURE(music_test::make_track(t, music));
  const auto r = test_support::run_program(tool, {"beats", music.string(), "3"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Steady music gives no warnings either, so nothing at all may appear here.
  EXPECT_EQ(r.err, "");
  hokuva::beat_map_t map;
  // "stdout" only stands in for a file name in the parser's messages.
  ASSERT_TRUE(hokuva::parse_beats(r.out, "stdout", map));
  EXPECT_NEAR(map.tempo, 150, 1.5);
  EXPECT_EQ(map.beats_per_bar, 3);
  EXPECT_EQ(map.identity.size, std::filesystem::file_size(music));
  // 8 s at 150 a minute hold 20 beats, and one may be missing.
  EXPECT_GE(map.beats.size(), 19u);
}

// Status 2 means a wrong command line, status 1 music that cannot be analysed. The rows with a bad
// BEATS_PER_BAR name a music file "a" that does not exist, and still expect the complaint about
// the number, so the arguments are checked before the music is opened. A null first_line asks only
// that the message name the file.
TEST(BeatsCommand, RefusesWhatItCannotTake) {
  const auto dir = music_test::testdir();
  struct case_t {
    std::vector<std::string> args;
    int status;
    const char* first_line;
  };
  for (const case_t& c : {case_t{{"beats"}, 2, "hokuva-show: beats: expects MUSIC [BEATS_PER_BAR]"},
                          case_t{{"beats", "a", "4", "x"}, 2, "hokuva-show: beats: expects MUSIC [BEATS_PER_BAR]"},
                          case_t{{"beats", "a", "0"}, 2, "hokuva-show: 0: BEATS_PER_BAR must be a whole number from 1 to 64"},
                          case_t{{"beats", "a", "4x"}, 2, "hokuva-show: 4x: BEATS_PER_BAR must be a whole number from 1 to 64"},
                          case_t{{"beats", (dir / "none.flac").string()}, 1, nullptr}}) {
    const auto r = test_support::run_program(tool, c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    // A failed run prints nothing here, so output sent to a file cannot be mistaken for a beat
    // map.
    EXPECT_EQ(r.out, "");
    if (c.first_line) EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    else EXPECT_NE(r.err.find("none.flac"), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

// Music with no steady beat is an error, never an empty map; the stretches
// the map is unsure of are warned of, each on a line of its own.
TEST(BeatsCommand, FailsWithoutABeatAndWarnsOfUnsureStretches) {
  const auto dir = music_test::testdir();
  const auto silent = dir / "nothing.flac";
  const auto made = test_support::run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "5",
                 silent.string()},
      dir);
  ASSERT_EQ(made.status, 0) << made.err;
  auto r = test_support::run_program(tool, {"beats", silent.string()}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The whole stream is compared, so any extra line fails the test.
  EXPECT_EQ(r.err, "hokuva-show: " + silent.string() +
                       ": no steady beat found in the music: give the script's [music] tempo and downbeat\n");

  // Drums that change from 100 to 130 a minute at 24 s.
  music_test::track_t change;
  change.voice = music_test::voice_t::drums;
  change.bpm = 100;
  change.seconds = 40;
  change.change_at = 24;
  change.second_bpm = 130;
  const auto music = dir / "change.flac";
  ASSERT_NO_FATAL_FAILURE(music_test::make_track(change, music));
  r = test_support::run_program(tool, {"beats", music.string()}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  hokuva::beat_map_t map;
  ASSERT_TRUE(hokuva::parse_beats(r.out, "stdout", map));
  EXPECT_TRUE(map.metre_found);
  ASSERT_FALSE(map.unsure.empty());
  // The stretch that covers the change at 24 s must be marked, with the tempo as its reason.
  const hokuva::unsure_t* u = hokuva::unsure_at(map, 24.0);
  ASSERT_NE(u, nullptr) << r.out;
  EXPECT_EQ(u->reason, "tempo");
  // Only the text up to the times is fixed, since the exact limits of the stretch depend on the
  // analysis.
  EXPECT_NE(r.err.find("hokuva-show: " + music.string() + ": warning: unsure of uneven beats (a sudden change of tempo, or a beat placed wrong) from "),
            std::string::npos)
      << r.err;
}

}  // namespace
