// The failure modes of beat tracking on rendered music whose beats are known:
// each row a piece (and how it was degraded), scored by bench/score_beats.py
// with mir_eval. The pieces are rendered once into the build tree. And one
// piece encoded three ways gives the map of its WAV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "hokuva/music/beats_file.h"
#include "music_tracks.h"
#include "test_support/run_program.h"

namespace {

const std::string source = HOKUVA_SOURCE_DIR;
const std::string tool = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";
const std::string pieces = std::string(HOKUVA_BIN_DIR) + "/../beat_pieces";
// Debian's interpreter: mido and mir_eval are its packages.
const std::string python = "/usr/bin/python3";

struct piece_case {
  const char* name;
  const char* piece;
  const char* variant;  // clean, reverb, noise, mp3, ogg, flac
  double beat_f;        // at least
  double downbeat_f;    // at least
  int metre;            // beats a bar found
  bool compound = false;  // each beat three eighths
};

std::ostream& operator<<(std::ostream& out, const piece_case& c) { return out << c.name; }

class BeatPieces : public testing::TestWithParam<piece_case> {};

TEST_P(BeatPieces, ScoreAtLeastTheirFloor) {
  const piece_case& c = GetParam();
  const auto dir = music_test::testdir();
  const auto made = test_support::run_program(
      python, {source + "/tests/music/pieces/make_pieces.py", pieces, c.piece}, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  const auto scored = test_support::run_program(
      python, {source + "/bench/score_beats.py", tool, pieces, "--pieces", c.piece, "--variants", c.variant, "--line"},
      dir);
  ASSERT_EQ(scored.status, 0) << scored.err;
  std::map<std::string, double> got;
  std::istringstream words(scored.out);
  std::string key;
  double value = 0;
  while (words >> key >> value) got[key] = value;
  EXPECT_EQ(got["status"], 0) << "hokuva-show beats failed: " << scored.err;
  EXPECT_GE(got["beat_f"], c.beat_f) << scored.out;
  EXPECT_GE(got["downbeat_f"], c.downbeat_f) << scored.out;
  EXPECT_EQ(got["tempo_ok"], 1) << "the tempo is off by more than 4 %: " << scored.out;
  EXPECT_LE(got["bar9_ms"], 70) << "bar 9.1 is off: " << scored.out;
  EXPECT_EQ(got["metre"], c.metre) << scored.out;
  EXPECT_EQ(got["compound"], c.compound ? 1 : 0) << scored.out;
}

INSTANTIATE_TEST_SUITE_P(
    FailureModes, BeatPieces,
    testing::Values(piece_case{"ballad_at_the_slow_level", "ballad", "clean", 0.95, 0.95, 4},
                    piece_case{"drum_and_bass_at_174", "dnb", "mp3", 0.95, 0.9, 4},
                    piece_case{"six_eight_in_two", "six_eight", "clean", 0.95, 0.9, 2, true},
                    piece_case{"waltz_in_three", "waltz", "ogg", 0.95, 0.95, 3},
                    piece_case{"waltz_in_three_under_noise", "waltz", "noise", 0.95, 0.95, 3},
                    piece_case{"tempo_ramp", "ramp", "clean", 0.95, 0.95, 4},
                    piece_case{"closing_ritardando", "ritardando", "clean", 0.85, 0.75, 4},
                    piece_case{"strings_without_drums", "strings", "clean", 0.95, 0.95, 4},
                    piece_case{"pink_noise", "pop", "noise", 0.95, 0.95, 4},
                    piece_case{"compressed_with_reverb", "hiphop", "reverb", 0.95, 0.95, 4},
                    piece_case{"pickup_bar", "pickup", "clean", 0.95, 0.95, 4}),
    [](const testing::TestParamInfo<piece_case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The beats of the map hokuva-show makes of `music`.
std::vector<double> beats_of(const std::filesystem::path& music, const std::filesystem::path& dir) {
  const auto r = test_support::run_program(tool, {"beats", music.string()}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  hokuva::beat_map_t map;
  EXPECT_TRUE(hokuva::parse_beats(r.out, music.string(), map));
  std::vector<double> times;
  for (const hokuva::beat_t& b : map.beats) times.push_back(b.time);
  return times;
}

// Seconds from a beat of either list to the nearest of the other, at most.
double largest_shift(const std::vector<double>& a, const std::vector<double>& b) {
  double far = 0;
  for (const auto* x : {&a, &b}) {
    const auto& y = x == &a ? b : a;
    for (double t : *x) {
      double near = 1e9;
      for (double u : y) near = std::min(near, std::abs(u - t));
      far = std::max(far, near);
    }
  }
  return far;
}

// A piece whose WAV and lossy copies must give one map: drums (pop), bowed
// strings whose soft attacks let the tracker's beats wander, and a closing
// ritardando, where a beat placed by its neighbours moves with the tempo.
class BeatEncodings : public testing::TestWithParam<const char*> {};

TEST_P(BeatEncodings, GiveTheSameMapWithinTenMilliseconds) {
  const std::string piece = GetParam();
  const auto dir = music_test::testdir();
  const auto made = test_support::run_program(python, {source + "/tests/music/pieces/make_pieces.py", pieces, piece}, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  const auto wav = std::filesystem::path(pieces) / (piece + ".wav");
  const std::vector<double> clean = beats_of(wav, dir);
  ASSERT_GT(clean.size(), 60u);
  struct encoding_t {
    const char* extension;
    std::vector<std::string> codec;
  };
  for (const encoding_t& e : {encoding_t{".flac", {"-c:a", "flac"}},
                              encoding_t{".mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
                              encoding_t{".ogg", {"-c:a", "libvorbis", "-q:a", "3"}}}) {
    const auto file = dir / (piece + e.extension);
    std::vector<std::string> args = {"-y", "-v", "error", "-i", wav.string()};
    args.insert(args.end(), e.codec.begin(), e.codec.end());
    args.push_back(file.string());
    const auto encoded = test_support::run_program("ffmpeg", args, dir);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const std::vector<double> other = beats_of(file, dir);
    EXPECT_EQ(other.size(), clean.size()) << file;
    EXPECT_LE(largest_shift(clean, other), 0.010) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, BeatEncodings, testing::Values("pop", "strings", "ritardando"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
