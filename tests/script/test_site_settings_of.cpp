/*
 * Checks that a script's site turns into the looks' settings with its water, shore, facing and
 * wind unchanged, and that a bare site falls back to the defaults.
 */
#include <gtest/gtest.h>

#include "hokuva/script/site_settings_of.h"

namespace {

TEST(SiteSettingsOf, TakesTheWaterAndTheWindOfTheSite) {
  hokuva::site_t site;
  site.water = true;
  site.shore = {3.0f, -40.0f};
  site.shore_facing = {0.6f, -0.8f};
  site.water_width = 250.0f;
  site.wind = libgr::position2_t{-2.0f, 0.5f};
  const hokuva::site_settings_t s = hokuva::site_settings_of(site);
  EXPECT_TRUE(s.water);
  EXPECT_EQ(s.shore.x, 3.0f);
  EXPECT_EQ(s.shore.y, -40.0f);
  EXPECT_EQ(s.facing.x, 0.6f);
  EXPECT_EQ(s.facing.y, -0.8f);
  EXPECT_EQ(s.water_width, 250.0f);
  EXPECT_EQ(s.wind_x, -2.0f);
  EXPECT_EQ(s.wind_y, 0.5f);
}

// A site without wind keeps the looks' own drift.
TEST(SiteSettingsOf, ASiteWithoutWindKeepsTheDefaultDrift) {
  const hokuva::site_settings_t s = hokuva::site_settings_of(hokuva::site_t{});
  EXPECT_FALSE(s.water);
  // The expected drift is read from a fresh settings object, so a changed default needs no edit
  // here.
  EXPECT_EQ(s.wind_x, hokuva::site_settings_t{}.wind_x);
  EXPECT_EQ(s.wind_y, hokuva::site_settings_t{}.wind_y);
}

}  // namespace
