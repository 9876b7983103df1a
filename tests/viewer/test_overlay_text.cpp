// The overlay's texts for show times, speeds and its state, and its frame rate.
#include <gtest/gtest.h>

#include "overlay.h"

namespace {

TEST(OverlayText, ShowTimesReadAsMinutesSecondsAndMilliseconds) {
  struct row {
    float seconds;
    const char* text;
  };
  const row rows[] = {{0.0f, "0:00.000"},   {6.125f, "0:06.125"},   {59.9996f, "1:00.000"},
                      {83.25f, "1:23.250"}, {754.5f, "12:34.500"}, {-0.5f, "-0:00.500"}};
  for (const row& r : rows) EXPECT_EQ(hokuva::format_show_time(r.seconds), r.text) << r.seconds;
}

TEST(OverlayText, SpeedsReadAsMultiplesOrFractions) {
  struct row {
    float speed;
    const char* text;
  };
  const row rows[] = {{1.0f, "1"}, {4.0f, "4"}, {0.5f, "1/2"}, {0.125f, "1/8"}, {0.3f, "0.3"}, {1.5f, "1.5"}};
  for (const row& r : rows) EXPECT_EQ(hokuva::format_speed(r.speed), r.text) << r.speed;
}

TEST(OverlayText, TheStateLineGivesTheRateOnlyWhilePlaying) {
  EXPECT_EQ(hokuva::format_status(false, 59.6f), "playing, 60 fps");
  EXPECT_EQ(hokuva::format_status(false, 0.0f), "playing, 0 fps");
  EXPECT_EQ(hokuva::format_status(true, 6.0f), "paused");
  EXPECT_EQ(hokuva::format_status(true, 0.0f), "paused");
}

// Frames at 60 per second of driven time.
void play(hokuva::frame_rate_t& rate, double& now, double seconds) {
  for (const double end = now + seconds; now < end - 1e-9; now += 1.0 / 60.0) rate.frame(now);
}

TEST(FrameRate, CountsTheFramesShownWhilePlayingAndNoneWhilePaused) {
  hokuva::frame_rate_t rate;
  double now = 100.0;
  EXPECT_EQ(rate.fps(), 0.0f) << "nothing measured yet";
  play(rate, now, 1.0);
  EXPECT_NEAR(rate.fps(), 60.0f, 0.5f);
  // Paused for 10 s: the frames drawn on request there are not frames shown at a rate.
  rate.pause();
  now += 10.0;
  // Resumed: the first window counts from the resume, not from before the pause.
  play(rate, now, 0.6);
  EXPECT_NEAR(rate.fps(), 60.0f, 0.5f);
  play(rate, now, 1.0);
  EXPECT_NEAR(rate.fps(), 60.0f, 0.5f);
}

TEST(FrameRate, SlowFramesReadAsTheirRate) {
  hokuva::frame_rate_t rate;
  double now = 0.0;
  for (int i = 0; i <= 10; ++i, now += 0.1) rate.frame(now);
  EXPECT_NEAR(rate.fps(), 10.0f, 0.01f);
}

}  // namespace
