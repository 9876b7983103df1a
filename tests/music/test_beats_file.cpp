// The .beats text: written and read back alike, refused line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "hokuva/music/beats_file.h"
#include "hokuva/music/manual_beats.h"
#include "music_tracks.h"

namespace {

// Beats every 0.5 s over 6 s with bar 1 starting at 1.0 s, so the beat at 0.5 s is 0.4 and the one
// at 3.5 s is 2.2. The additions make the round trip harder: a second tempo, markers out of time
// order, and one marker at 9 s, past the end of the music.
hokuva::beat_map_t sample_map() {
  hokuva::beat_map_t map;
  map.identity = {123456, 1700000000123456789, 0x0123456789abcdefull};
  std::string error;
  EXPECT_TRUE(hokuva::manual_beat_map({120, 1.0, 4}, 6.0, map, error)) << error;
  map.tempos.push_back({4.0, 90});
  map.onsets = {0.002, 0.5, 1.001, 1.5};
  map.markers = {{"drop", 3.25}, {"intro", 0.25}, {"end", 9.0}};
  return map;
}

TEST(BeatsFile, RoundTripKeepsEverything) {
  const hokuva::beat_map_t map = sample_map();
  const std::string text = hokuva::format_beats(map);
  // The hash keeps its leading zero, as the reader wants 16 hex digits.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "hokuva-beats 1 size 123456 mtime 1700000000123456789 hash 0123456789abcdef duration 6.000 tempo "
            "120.000 bar 4");
  EXPECT_NE(text.find("\n1.000 beat 1.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n0.500 beat 0.4\n"), std::string::npos) << text;
  // Markers are written among the beats in order of time, so "drop" at 3.25 s stands just before
  // the beat at 3.5 s.
  EXPECT_NE(text.find("\nmarker drop 3.250\n3.500 beat 2.2\n"), std::string::npos) << text;

  hokuva::beat_map_t back;
  ASSERT_TRUE(hokuva::parse_beats(text, "x.beats", back));
  EXPECT_EQ(back.identity.size, map.identity.size);
  EXPECT_EQ(back.identity.mtime_ns, map.identity.mtime_ns);
  EXPECT_EQ(back.identity.hash, map.identity.hash);
  EXPECT_EQ(back.beats_per_bar, 4);
  ASSERT_EQ(back.beats.size(), map.beats.size());
  for (std::size_t i = 0; i < map.beats.size(); ++i) {
    // Times are written with three decimals, so rounding may move one by up to half a millisecond.
    EXPECT_NEAR(back.beats[i].time, map.beats[i].time, 0.0005);
    EXPECT_EQ(back.beats[i].bar, map.beats[i].bar);
    EXPECT_EQ(back.beats[i].beat, map.beats[i].beat);
  }
  ASSERT_EQ(back.markers.size(), 3u);
  EXPECT_EQ(back.onsets.size(), 4u);
  EXPECT_EQ(back.tempos.size(), 2u);
  // Rounding happens once. The values read back are already whole milliseconds, so writing them
  // again must give the same text.
  EXPECT_EQ(hokuva::format_beats(back), text);
}

TEST(BeatsFile, MetreUnsureStretchesTapsAndDownbeatsRoundTrip) {
  hokuva::beat_map_t map = sample_map();
  map.metre_found = true;
  map.beat_eighths = 3;
  // The first two stretches overlap from 3.0 to 4.5 s, which the format allows. The lookups at the
  // end of this test depend on that order.
  map.unsure = {{0.5, 4.5, "bar-1"}, {3.0, 5.0, "tempo"}, {5.0, 6.0, "quiet"}};
  map.taps = {2.0, 2.5};
  map.downbeats = {1.5};
  const std::string text = hokuva::format_beats(map);
  EXPECT_NE(text.find("\nunsure 0.500 4.500 bar-1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ntap 2.000\ntap 2.500\ndownbeat 1.500\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmetre found\nbeat-value 3/8\n"), std::string::npos) << text;
  hokuva::beat_map_t back;
  ASSERT_TRUE(hokuva::parse_beats(text, "x.beats", back));
  ASSERT_EQ(back.unsure.size(), 3u);
  EXPECT_EQ(back.unsure[1].reason, "tempo");
  // Exact comparison works because these times lose nothing when written with three decimals.
  EXPECT_EQ(back.taps, map.taps);
  EXPECT_EQ(back.downbeats, map.downbeats);
  EXPECT_TRUE(back.metre_found);
  EXPECT_EQ(back.beat_eighths, 3);
  EXPECT_EQ(hokuva::format_beats(back), text);
  // A file written before these lines existed reads with none of them.
  hokuva::beat_map_t old;
  ASSERT_TRUE(hokuva::parse_beats(hokuva::format_beats(sample_map()), "old.beats", old));
  EXPECT_TRUE(old.unsure.empty() && old.taps.empty() && old.downbeats.empty());
  EXPECT_FALSE(old.metre_found);
  EXPECT_EQ(old.beat_eighths, 2) << "a quarter";
  // The last argument widens the search around the time. 4.6 s is past the end of the "bar-1"
  // stretch at 4.5 s but within 0.2 s of it, so that stretch is found first, although the "tempo"
  // stretch contains 4.6 s itself.
  EXPECT_EQ(hokuva::unsure_at(back, 4.6, 0.2)->reason, "bar-1");
  EXPECT_EQ(hokuva::unsure_at(back, 6.5), nullptr);
}

TEST(BeatsFile, WritesAndReadsAFile) {
  const auto path = music_test::testdir() / "song.beats";
  ASSERT_TRUE(hokuva::write_beats_file(path.string(), sample_map()));
  // The temporary name must not be left behind once the file is written.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));
  hokuva::beat_map_t back;
  ASSERT_TRUE(hokuva::read_beats_file(path.string(), back));
  EXPECT_EQ(hokuva::format_beats(back), hokuva::format_beats(sample_map()));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::read_beats_file((path.parent_path() / "none.beats").string(), back));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.beats: No such file"), std::string::npos);
  // The writer does not create missing folders: it reports failure through its result.
  EXPECT_FALSE(hokuva::write_beats_file((path.parent_path() / "no/such/dir.beats").string(), sample_map()));
}

// Hand-written files: comments, blank lines, a meter change by hand.
TEST(BeatsFile, ReadsHandWrittenLines) {
  // The header may come after comments and blank lines. Tabs, repeated spaces, a comment behind a
  // beat and a Windows line end must all be skipped.
  const std::string text =
      "# my song\n\n"
      "hokuva-beats 1 size 1 mtime 2 hash 00000000000000ff duration 10.000 tempo 60.000 bar 4\n"
      "1.000 beat 1.1   # the first\n"
      "\t2.000   beat 1.2\r\n"
      "3.000 beat 2.1\n"
      "marker a-b_c.d 2.5\n";
  hokuva::beat_map_t map;
  ASSERT_TRUE(hokuva::parse_beats(text, "x.beats", map));
  EXPECT_EQ(map.identity.hash, 0xffu);
  ASSERT_EQ(map.beats.size(), 3u);
  // Beat 2.1 follows 1.2 although the header says 4 beats a bar, so a bar cut short by hand is
  // accepted.
  EXPECT_EQ(map.beats[2].bar, 2);
  ASSERT_EQ(map.markers.size(), 1u);
  EXPECT_EQ(map.markers[0].name, "a-b_c.d");
}

// One text the reader must refuse, with the exact message it must give.
struct fault_case {
  const char* name;
  std::string body;     // lines after a good header (or the whole text when `whole`)
  bool whole;
  std::string message;  // the whole line on the standard error stream
};

std::ostream& operator<<(std::ostream& out, const fault_case& c) { return out << c.name; }

class BeatsFileFault : public testing::TestWithParam<fault_case> {};

TEST_P(BeatsFileFault, IsRefusedAtItsLine) {
  const fault_case& c = GetParam();
  const std::string header = "hokuva-beats 1 size 1 mtime 2 hash 0000000000000003 duration 9.000 tempo 120.000 bar 4\n";
  const std::string text = c.whole ? c.body : header + "0.500 beat 1.1\n" + c.body;
  hokuva::beat_map_t map;
  // A value no row contains, so a change made before the refusal would show.
  map.tempo = 77;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::parse_beats(text, "song.beats", map));
  // Compared whole, so reading stops at the first fault and prints a single line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message + "\n");
  EXPECT_EQ(map.tempo, 77) << "a refused file leaves the map alone";
}

// Shared by the rows whose header is missing or too short. They build a std::string first, because
// two character pointers cannot be added.
const char* const header_usage =
    "expected the header 'hokuva-beats 1 size BYTES mtime NANOSECONDS hash HEX duration SECONDS tempo BPM bar BEATS'";

INSTANTIATE_TEST_SUITE_P(
    Faults, BeatsFileFault,
    testing::Values(
        fault_case{"empty", "", true, "song.beats:1: no header line (expected 'hokuva-beats 1 size ...')"},
        fault_case{"only_comments", "# a\n# b\n", true, "song.beats:2: no header line (expected 'hokuva-beats 1 size ...')"},
        fault_case{"beat_before_header", "0.5 beat 1.1\n", true, std::string("song.beats:1: ") + header_usage},
        fault_case{"newer_version", "hokuva-beats 2 size 1\n", true,
                   "song.beats:1: version 2 of the format is not known (this reads 1)"},
        fault_case{"short_header", "hokuva-beats 1 size 1 mtime 2\n", true, std::string("song.beats:1: ") + header_usage},
        fault_case{"bad_hash", "hokuva-beats 1 size 1 mtime 2 hash xyz duration 1 tempo 1 bar 4\n", true,
                   "song.beats:1: bad hash 'xyz' (16 hex digits)"},
        fault_case{"bad_bar", "hokuva-beats 1 size 1 mtime 2 hash 0000000000000003 duration 1 tempo 1 bar 0\n", true,
                   "song.beats:1: bad beats per bar '0' (1 to 64)"},
        fault_case{"unknown_line", "hello world\n", false,
                   "song.beats:3: unknown line 'hello' (expected TIME beat BAR.BEAT, TIME onset, marker NAME TIME or "
                   "tempo TIME BPM)"},
        fault_case{"negative_time", "-1.000 beat 1.2\n", false,
                   "song.beats:3: bad time '-1.000' (expected seconds, as 12.480)"},
        fault_case{"beat_without_number", "1.000 beat\n", false,
                   "song.beats:3: a beat needs its BAR.BEAT, as 12.480 beat 5.1"},
        fault_case{"bad_bar_beat", "1.000 beat 1.x\n", false, "song.beats:3: bad bar.beat '1.x' (as 5.1)"},
        fault_case{"beat_zero", "1.000 beat 1.0\n", false, "song.beats:3: bad bar.beat '1.0' (as 5.1)"},
        fault_case{"trailing_word", "1.000 beat 1.2 loud\n", false, "song.beats:3: unexpected 'loud' after the beat"},
        fault_case{"beat_moved_back", "# moved\n0.400 beat 1.2\n", false,
                   "song.beats:4: beat 1.2 at 0.400 is not after beat 1.1 at 0.500"},
        fault_case{"beat_skipped", "1.000 beat 1.3\n", false,
                   "song.beats:3: beat 1.3 does not follow beat 1.1 (expected 1.2 or 2.1)"},
        fault_case{"marker_without_time", "marker drop\n", false,
                   "song.beats:3: a marker needs a NAME and a TIME, as marker drop 32.480"},
        fault_case{"marker_bad_name", "marker dr:op 1\n", false,
                   "song.beats:3: bad marker name 'dr:op' (letters, digits, '_', '-' and '.')"},
        fault_case{"marker_twice", "marker drop 1\nmarker drop 2\n", false, "song.beats:4: marker 'drop' is named twice"},
        fault_case{"onsets_out_of_order", "2.000 onset\n1.000 onset\n", false,
                   "song.beats:4: onset at 1.000 is before the onset at 2.000"},
        fault_case{"tempo_zero", "tempo 1.000 0\n", false, "song.beats:3: bad tempo '0'"},
        fault_case{"unsure_backwards", "unsure 2.000 1.000 quiet\n", false,
                   "song.beats:3: unsure stretch ends at 1.000 before it starts"},
        fault_case{"unsure_reason", "unsure 1.000 2.000 loud\n", false,
                   "song.beats:3: bad reason 'loud' (bar-1, tempo or quiet)"},
        fault_case{"tap_without_time", "tap\n", false, "song.beats:3: a tap line needs a TIME, as tap 12.480"},
        fault_case{"beat_value", "beat-value 1/8\n", false,
                   "song.beats:3: a beat-value line gives the note value of a beat: beat-value 1/4 or beat-value 3/8"},
        fault_case{"downbeat_extra", "downbeat 1.000 2\n", false, "song.beats:3: unexpected '2' after the downbeat"}),
    [](const testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Whatever map it is given, the writer writes a file the reader takes, and
// that file reads back to itself: hostile values are drawn at random from a
// pool of the ones that once broke it.
TEST(BeatsFile, WhatIsWrittenAlwaysReadsBackTheSame) {
  // Values on both sides of the half millisecond where three decimals round, next to negative,
  // huge, infinite and not-a-number ones.
  const double times[] = {0.0,    0.0001, 0.0004, 0.0005, 0.0015, 1.0,     1.0004, 2.5,
                          -0.5,   -1e-9,  1e12,   1e300,  std::nan(""), INFINITY, -INFINITY, 123456.789};
  // "drop" is listed twice so that one map often gets the same marker name twice, which the reader
  // refuses. Others are empty or hold a space, a newline, a '#' or a letter outside ASCII, none of
  // which a name may contain.
  const char* names[] = {"drop", "drop", "", "two words", "caf\xc3\xa9", "a#b", "x\ny", "m1", "-", "beat"};
  // The reader accepts 1 to 64 beats a bar, so 0, 1, 64 and 65 sit on either side of those limits.
  const int counts[] = {-3, 0, 1, 4, 64, 65, 1000, 1001, 1000000, 1000001, INT32_MIN, INT32_MAX};
  // A fixed seed gives the same maps on every run, so a failing round can be repeated from its
  // number.
  std::mt19937 random(20270104);
  // Taking the pool by reference keeps it an array, so std::size knows its length and the index
  // stays inside it.
  auto pick = [&](const auto& pool) { return pool[random() % std::size(pool)]; };
  for (int round = 0; round < 400; ++round) {
    hokuva::beat_map_t map;
    // A draw is below 2 to the power 32, so taking away 2 to the power 40 in even rounds makes the
    // modification time negative. Odd rounds keep it at zero or above.
    map.identity = {random(), static_cast<std::int64_t>(random()) - (round % 2 ? 0 : INT64_C(1) << 40), random()};
    map.duration = pick(times);
    map.tempo = pick(times);
    map.beats_per_bar = pick(counts);
    for (int i = random() % 6; i > 0; --i) map.tempos.push_back({pick(times), pick(times)});
    // The beat is raised before it is used, so the regular run starts at 0.2 and goes on with 0.3,
    // 0.4 and 1.1.
    int bar = 0, beat = 1;
    double t = 0;
    for (int i = random() % 40; i > 0; --i) {
      // Mostly a well-formed run of beats, now and then a hostile one.
      if (random() % 5 == 0) {
        // A hostile beat leaves t, bar and beat alone, so the regular run goes on after it as if
        // it were not there.
        map.beats.push_back({pick(times), pick(counts), pick(counts)});
        continue;
      }
      // The condition picks the step, not the sum. A step of 0.4 ms is finer than the written
      // millisecond, so two neighbouring beats can come out with the same time in the text.
      t += pick(times) > 0 && random() % 3 == 0 ? 0.0004 : 0.5;
      if (++beat > 4) beat = 1, ++bar;
      map.beats.push_back({t, bar, beat});
    }
    for (int i = random() % 5; i > 0; --i) map.onsets.push_back(pick(times));
    for (int i = random() % 5; i > 0; --i) map.markers.push_back({pick(names), pick(times)});

    const std::string text = hokuva::format_beats(map);
    hokuva::beat_map_t back;
    testing::internal::CaptureStderr();
    const bool read = hokuva::parse_beats(text, "hostile.beats", back);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << "round " << round << ": " << said << "\n" << text;
    // The texts are compared, not the maps: the writer may have to alter or drop hostile values,
    // and a not-a-number would not even equal itself. What counts is that writing the result again
    // changes nothing.
    ASSERT_EQ(hokuva::format_beats(back), text) << "round " << round;
  }
}

// A file the reader takes, with beats and tempos closer together than the
// millisecond the writer keeps, is written as one that it takes again.
TEST(BeatsFile, AFileTheReaderTakesIsWrittenAsOneItTakes) {
  // Beats 1.1 and 1.2 at 0.1 and 0.4 ms are in order for the reader, but both round to 0.000,
  // where the second is no longer after the first. The two tempos and the two onsets fall together
  // in the same way.
  const std::string given =
      "hokuva-beats 1 size 1 mtime 2 hash 0000000000000003 duration 9.0 tempo 0.0001 bar 4\n"
      "tempo 0.0001 0.0001\ntempo 0.0004 120\n0.0001 beat 1.1\n0.0004 beat 1.2\n1.0 beat 1.3\n"
      "marker drop 0.0001\n0.0001 onset\n0.0002 onset\n";
  hokuva::beat_map_t map;
  testing::internal::CaptureStderr();
  const bool first = hokuva::parse_beats(given, "given.beats", map);
  // The capture is ended before the assertion, because a failed one leaves the test at once and
  // would leave the stream captured.
  const std::string said_first = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first) << said_first;
  hokuva::beat_map_t back;
  testing::internal::CaptureStderr();
  const bool again = hokuva::parse_beats(hokuva::format_beats(map), "written.beats", back);
  const std::string said_again = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(again) << said_again;
  EXPECT_EQ(back.markers.size(), 1u);
  // With three decimals that tempo would be written as 0, which the reader refuses, so only the
  // tempo of 120 remains.
  EXPECT_EQ(back.tempos.size(), 1u) << "the tempo of 0.0001 bpm is 0 as written";
}

}  // namespace
