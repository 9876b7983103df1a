// Frame labels at each rate, drop frame included.
#include <gtest/gtest.h>

#include "hokuva/crew/timecode.h"

namespace {

using namespace hokuva;

// Checks timecode both ways: seconds or a frame number to a label, and a label back to its frame.
// The table cases feed the parameterised test, while the other tests walk frame numbers directly,
// so rounding of seconds plays no part in them. At 29.97 the labels skip numbers but the frames do
// not.
struct label_case_t {
  double m_seconds;
  double m_fps;
  const char* m_label;
};

// Seconds become the nearest frame: 10.49 s at 25 is 262.25, so frame 262, or 10 s and 12 frames.
// Times below 0 give the zero label, and 24 hours wrap round to it.
const label_case_t k_labels[] = {
    {0, 30, "00:00:00:00"},        {10, 30, "00:00:10:00"},       {10.49, 25, "00:00:10:12"},
    {10.5, 24, "00:00:10:12"},     {1.0 / 60, 30, "00:00:00:01"}, {0.0166, 30, "00:00:00:00"},
    {3599.99, 25, "01:00:00:00"},  {3723.5, 30, "01:02:03:15"},   {-3, 30, "00:00:00:00"},
    {86400, 25, "00:00:00:00"},    {59.99, 29.97, "00:00:59:28"}, {60.06, 29.97, "00:01:00:02"},
    {600, 29.97, "00:10:00:00"},   {3600, 29.97, "01:00:00:00"},  {66.0, 29.97, "00:01:06:00"},
};

class timecode_label : public testing::TestWithParam<label_case_t> {};

TEST_P(timecode_label, nearest_frame) {
  EXPECT_EQ(format_timecode(GetParam().m_seconds, GetParam().m_fps), GetParam().m_label);
}

INSTANTIATE_TEST_SUITE_P(rates, timecode_label, testing::ValuesIn(k_labels));

TEST(timecode, drop_frame_skips_two_labels_a_minute_but_every_tenth) {
  // Frame 1799 is the last of minute 0; the next label is 00:01:00:02.
  EXPECT_EQ(format_timecode(timecode_of_frame(1799, 29.97)), "00:00:59:29");
  EXPECT_EQ(format_timecode(timecode_of_frame(1800, 29.97)), "00:01:00:02");
  EXPECT_EQ(format_timecode(timecode_of_frame(17981, 29.97)), "00:09:59:29");
  // Ten minutes hold 10 * 1800 - 9 * 2 = 17982 frames, so this frame opens minute 10, which keeps
  // its first two labels.
  EXPECT_EQ(format_timecode(timecode_of_frame(17982, 29.97)), "00:10:00:00");
  EXPECT_EQ(format_timecode(timecode_of_frame(17982 + 1800, 29.97)), "00:11:00:02");
}

TEST(timecode, labels_and_frames_round_trip) {
  for (double fps : {24.0, 25.0, 29.97, 30.0}) {
    timecode_t previous{};
    for (int64_t frame = 0; frame < 40000; ++frame) {
      const timecode_t t = timecode_of_frame(frame, fps);
      ASSERT_EQ(frame_of_timecode(t, fps), frame) << fps << " " << format_timecode(t);
      if (frame > 0) {
        ASSERT_NE(format_timecode(t), format_timecode(previous));
      }
      previous = t;
    }
  }
}

TEST(timecode, rates) {
  int nominal = 0;
  // Both values start out different from what the first call must give, so a call that leaves them
  // unset fails.
  bool drop = true;
  EXPECT_TRUE(timecode_rate(25, nominal, drop));
  EXPECT_EQ(nominal, 25);
  EXPECT_FALSE(drop);
  EXPECT_TRUE(timecode_rate(29.97, nominal, drop));
  EXPECT_EQ(nominal, 30);
  EXPECT_TRUE(drop);
  EXPECT_FALSE(timecode_rate(50, nominal, drop));
  EXPECT_DOUBLE_EQ(timecode_frames_per_second(29.97), 30000.0 / 1001.0);
  EXPECT_DOUBLE_EQ(timecode_frames_per_second(24), 24.0);
}

}  // namespace
