// Times written against a beat map, and note values, on a map made by hand:
// 120 per minute (half a second a beat), bar 1.1 at 1.0 s, 4 beats a bar.
#include <gtest/gtest.h>

#include "hokuva/music/manual_beats.h"
#include "hokuva/music/time_expression.h"

namespace {

// Beats lie at 0, 0.5, 1.0 and so on up to 32.0 s, 65 in all: two before bar 1.1 and 63 from it
// on. The duration of 32.4 s cuts bar 16 short, since its fourth beat would fall at 32.5 s. The
// tests below take their expected times and error texts from these numbers, so a change here means
// working them out again.
hokuva::beat_map_t song() {
  hokuva::beat_map_t map;
  // The markers go in before the beats are made, so that a test can check that manual_beat_map
  // keeps them.
  map.markers = {{"intro", 0.25}, {"chorus", 12.0}};
  std::string error;
  EXPECT_TRUE(hokuva::manual_beat_map({120, 1.0, 4}, 32.4, map, error)) << error;
  return map;
}

TEST(ManualBeats, CountsBarsFromTheFirstDownbeat) {
  const hokuva::beat_map_t map = song();
  EXPECT_EQ(map.tempo, 120);
  EXPECT_EQ(map.duration, 32.4);
  // This must be an ASSERT, because the lines below index up to beats[2] and a shorter map has to
  // end the test here.
  ASSERT_GE(map.beats.size(), 3u);
  // Two pickup beats, at 0 and 0.5 s, are the end of bar 0.
  EXPECT_EQ(map.beats[0].time, 0.0);
  EXPECT_EQ(map.beats[0].bar, 0);
  EXPECT_EQ(map.beats[0].beat, 3);
  EXPECT_EQ(map.beats[2].bar, 1);
  EXPECT_EQ(map.beats[2].beat, 1);
  // Half-second steps are exact in binary, so these times can be compared without a tolerance.
  EXPECT_EQ(map.beats.back().time, 32.0);  // bar 16.3: the music ends before 16.4
  EXPECT_EQ(hokuva::last_bar(map), 16);
  EXPECT_EQ(map.markers.size(), 2u) << "markers already in the map stay";
}

// Each row breaks one rule: a tempo of zero or below, no beats in a bar, or a first downbeat
// outside the music, as 11 s in 10 s. A refused call returns false, gives the exact text and
// leaves a map that was empty without beats.
TEST(ManualBeats, RefusesImpossibleTempos) {
  struct bad_t {
    hokuva::manual_tempo_t tempo;
    double duration;
    const char* error;
  };
  for (const bad_t& c : {bad_t{{0, 0, 4}, 10, "the tempo must be above 0 and at most 1000 beats per minute"},
                         bad_t{{-5, 0, 4}, 10, "the tempo must be above 0 and at most 1000 beats per minute"},
                         bad_t{{120, 0, 0}, 10, "beats per bar must be 1 to 64"},
                         bad_t{{120, -1, 4}, 10, "the first downbeat must lie within the music (0 to its duration)"},
                         bad_t{{120, 11, 4}, 10, "the first downbeat must lie within the music (0 to its duration)"}}) {
    hokuva::beat_map_t map;
    std::string error;
    EXPECT_FALSE(hokuva::manual_beat_map(c.tempo, c.duration, map, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(map.beats.empty());
  }
}

struct time_case {
  const char* expression;
  double seconds;
};

TEST(TimeExpression, ResolvesAgainstTheBeatMap) {
  const hokuva::beat_map_t map = song();
  // A bar lasts 2 s, so bar 2.3 is 1.0 + 2.0 + 2 x 0.5 = 4.0 s. A plain beat number counts on from
  // bar 1.1 and leaves out the pickup: beat 63 is 1.0 + 62 x 0.5 = 32.0 s, though it is the 65th
  // entry in the map. Offsets are in seconds, with or without a trailing s, and extra spaces or
  // tabs between the parts make no difference. The intro marker less 0.25 lands on 0 exactly,
  // which is still inside the music.
  for (const time_case& c : {time_case{"bar 1.1", 1.0}, time_case{"bar 1", 1.0}, 
                             time_case{"bar 2.3", 4.0}, time_case{"bar 0.4", 0.5}, time_case{"bar 16.3", 32.0},
                             time_case{"beat 1", 1.0}, time_case{"beat 63", 32.0}, time_case{"beat 5", 3.0},
                             time_case{"marker:chorus", 12.0}, time_case{"marker:intro -0.25", 0.0},
                             time_case{"bar 3.1 +0.25", 5.25}, time_case{"bar 3.1 -0.5s", 4.5},
                             time_case{"  bar\t3.1   +0.25 ", 5.25}, time_case{"12.5", 12.5},
                             time_case{"12.5 +0.5", 13.0}}) {
    // No row expects -1, so a call that returns true without setting t is caught too.
    double t = -1;
    std::string error;
    EXPECT_TRUE(hokuva::resolve_time(c.expression, map, t, error)) << c.expression << ": " << error;
    EXPECT_DOUBLE_EQ(t, c.seconds) << c.expression;
  }
}

struct error_case {
  const char* expression;
  const char* error;
};

TEST(TimeExpression, ExplainsWhatItCannotResolve) {
  const hokuva::beat_map_t map = song();
  // This copy loses its markers for the check after the loop, where the text differs because there
  // are no names to list.
  hokuva::beat_map_t unmarked = map;
  unmarked.markers.clear();
  for (const error_case& c : {
           error_case{"bar 99", "bar 99 is past the music's last bar (16)"},
           error_case{"bar 17.1", "bar 17 is past the music's last bar (16)"},
           error_case{"bar 3.5", "bar 3 has no beat 5 in the music (it has 4 beats)"},
           error_case{"bar 0.1", "bar 0 has no beat 1 in the music (it has 2 beats)"},
           error_case{"bar 3.0", "bad bar '3.0' (expected N or N.B, as 17 or 17.1)"},
           error_case{"bar -1", "bad bar '-1' (expected N or N.B, as 17 or 17.1)"},
           error_case{"bar", "'bar' needs a number, as bar 17.1"},
           error_case{"beat", "'beat' needs a number, as beat 64"},
           error_case{"beat 0", "bad beat '0' (expected a count from 1, as beat 64)"},
           error_case{"beat 64", "beat 64 is past the music's last beat (63)"},
           error_case{"bar 16.4", "bar 16 has no beat 4 in the music (it has 3 beats)"},
           error_case{"marker:drop", "no marker 'drop'; markers: intro, chorus"},
           error_case{"marker:", "'marker:' needs a name, as marker:drop"},
           error_case{"bar 2 +x", "bad offset '+x' (expected +SECONDS or -SECONDS, as +0.25)"},
           error_case{"bar 2 0.5", "bad offset '0.5' (expected +SECONDS or -SECONDS, as +0.25)"},
           error_case{"bar 2 +0.5 +1", "unexpected '+1' after the time (expected SECONDS, bar N.B, bar N, beat N or "
                                       "marker:NAME, then an optional +SECONDS or -SECONDS)"},
           error_case{"bar 1.1 -1.5", "'bar 1.1 -1.5' is 0.500 s before the music starts"},
           error_case{"soon", "unknown time 'soon' (expected SECONDS, bar N.B, bar N, beat N or marker:NAME, then an "
                              "optional +SECONDS or -SECONDS)"},
           error_case{"", "empty time (expected SECONDS, bar N.B, bar N, beat N or marker:NAME, then an optional "
                          "+SECONDS or -SECONDS)"}}) {
    double t = -1;
    std::string error;
    EXPECT_FALSE(hokuva::resolve_time(c.expression, map, t, error)) << c.expression;
    EXPECT_EQ(error, c.error) << c.expression;
    // A failed call leaves its output as it was, so the -1 set above must still be there.
    EXPECT_EQ(t, -1) << c.expression;
  }
  double t = 0;
  std::string error;
  EXPECT_FALSE(hokuva::resolve_time("marker:drop", unmarked, t, error));
  EXPECT_EQ(error, "no marker 'drop'; the beat map has no markers");
  EXPECT_FALSE(hokuva::resolve_time("bar 1", hokuva::beat_map_t{}, t, error));
  EXPECT_EQ(error, "the music has no beats to count (its beat map is empty)");
}

// The length follows the spacing of the beats around the given time, not map.tempo, which stays
// 120 here: at 22 s the beats lie 0.25 s apart, so 1/4 gives 0.25 and not 0.5. At 5 s, 3/16 is 4 x
// 3/16 = 0.75 of a beat, or 0.375 s. A time past the last beat, which the loop moves from 32 to 26
// s, takes the final spacing.
TEST(NoteValue, IsAFractionOfFourBeatsAtTheLocalTempo) {
  hokuva::beat_map_t map = song();
  // From 20 s on the beats come twice as fast.
  for (hokuva::beat_t& b : map.beats)
    if (b.time > 20) b.time = 20 + (b.time - 20) / 2;
  struct note_case {
    const char* value;
    double at;
    double seconds;
  };
  for (const note_case& c : {note_case{"1/4", 5, 0.5}, note_case{"1/8", 5, 0.25}, note_case{"1/1", 5, 2.0},
                             note_case{"3/16", 5, 0.375}, note_case{"1/4", 22, 0.25}, note_case{"1/4", 0, 0.5},
                             note_case{"1/4", 1000, 0.25}}) {
    double s = 0;
    std::string error;
    EXPECT_TRUE(hokuva::note_value_seconds(c.value, map, c.at, s, error)) << c.value << ": " << error;
    EXPECT_DOUBLE_EQ(s, c.seconds) << c.value << " at " << c.at;
  }
  // The expression field holds a note value here. 1/0 has the right form but no length, so it gets
  // a text of its own, while a word or a minus sign fails on form.
  for (const error_case& c : {error_case{"1/0", "note value '1/0' is no length (neither N nor D may be 0)"},
                              error_case{"eighth", "bad note value 'eighth' (expected N/D, as 1/8)"},
                              error_case{"1/-8", "bad note value '1/-8' (expected N/D, as 1/8)"}}) {
    double s = 0;
    std::string error;
    EXPECT_FALSE(hokuva::note_value_seconds(c.expression, map, 1, s, error));
    EXPECT_EQ(error, c.error);
  }
  double s = 0;
  std::string error;
  EXPECT_FALSE(hokuva::note_value_seconds("1/8", hokuva::beat_map_t{}, 1, s, error));
  EXPECT_EQ(error, "the music has no tempo to measure '1/8' by");
}

// With beat_eighths at 3, an eighth is 0.5 / 3 s and 6/8 fills two beats, 1.0 s. On the map as
// song() makes it a beat counts as two eighths, and 1/8 would be 0.25 s.
TEST(NoteValue, InCompoundTimeABeatIsThreeEighths) {
  hokuva::beat_map_t map = song();  // a beat each half second
  map.beat_eighths = 3;
  for (const auto& [value, seconds] : {std::pair{"1/8", 0.5 / 3}, std::pair{"3/8", 0.5}, std::pair{"6/8", 1.0}}) {
    double s = 0;
    std::string error;
    EXPECT_TRUE(hokuva::note_value_seconds(value, map, 5, s, error)) << error;
    EXPECT_DOUBLE_EQ(s, seconds) << value;
  }
}

}  // namespace
