// Beats and downbeats set by hand laid over an analysed map.
#include <gtest/gtest.h>

#include "hokuva/music/manual_beats.h"

namespace {

// 120 a minute from 0 to 10 s, bar 1.1 at 0.5 s (a pickup beat at 0).
hokuva::beat_map_t analysed() {
  hokuva::beat_map_t map;
  std::string error;
  EXPECT_TRUE(hokuva::manual_beat_map({120, 0.5, 4}, 10.0, map, error)) << error;
  return map;
}

struct manual_case {
  const char* name;
  std::vector<double> taps, downbeats;
  std::size_t beats;    // how many the map has then
  double one;           // where bar 1.1 is then
  double beat_near_3;   // the beat nearest 3.0 s then
};

std::ostream& operator<<(std::ostream& out, const manual_case& c) { return out << c.name; }

class ManualBeats : public testing::TestWithParam<manual_case> {};

TEST_P(ManualBeats, LayOverTheAnalysis) {
  const manual_case& c = GetParam();
  hokuva::beat_map_t map = analysed();
  map.taps = c.taps;
  map.downbeats = c.downbeats;
  hokuva::apply_manual_beats(map);
  EXPECT_EQ(map.beats.size(), c.beats);
  const hokuva::beat_t* one = hokuva::find_beat(map, 1, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(one->time, c.one, 1e-9);
  double near = 1e9;
  for (const hokuva::beat_t& b : map.beats) {
    if (std::abs(b.time - 3.0) < std::abs(near - 3.0)) near = b.time;
    EXPECT_GE(b.bar, 0);
    EXPECT_LE(b.beat, 4);
  }
  EXPECT_NEAR(near, c.beat_near_3, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualBeats,
    testing::Values(manual_case{"nothing_by_hand", {}, {}, 21, 0.5, 3.0},
                    // Taps a little late over 2 to 4 s: they replace the five beats there.
                    manual_case{"a_run_of_taps", {2.03, 2.53, 3.03, 3.53, 4.03}, {}, 21, 0.5, 3.03},
                    // Taps at a slower tempo: fewer beats in their span.
                    manual_case{"slower_taps", {2.0, 2.8, 3.6}, {}, 19, 0.5, 2.8},
                    manual_case{"a_lone_tap", {3.1}, {}, 21, 0.5, 3.0},
                    manual_case{"taps_too_far_apart", {1.0, 3.5}, {}, 21, 0.5, 3.0},
                    // Bar 1 a beat later: the beat at 0.5 becomes a pickup.
                    manual_case{"a_downbeat", {}, {1.02}, 21, 1.0, 3.0},
                    // A downbeat far on counts back to the first bar.
                    manual_case{"a_later_downbeat", {}, {6.49}, 21, 0.5, 3.0},
                    manual_case{"the_last_downbeat_counts", {}, {1.0, 1.5}, 21, 1.5, 3.0}),
    [](const testing::TestParamInfo<manual_case>& info) { return std::string(info.param.name); });

}  // namespace
