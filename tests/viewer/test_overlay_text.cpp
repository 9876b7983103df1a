// The overlay's texts for show times and speeds.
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

}  // namespace
