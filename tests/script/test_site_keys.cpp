// What a script says of its site beyond its positions: water in front of
// it and the wind, carried to the compiled script for the looks.
#include "script_fixture.h"

namespace {

using namespace script_test;

TEST(SiteKeys, WaterAndWindAreCarriedAsWritten) {
  const auto c = compile("[site]\nwater = true\nwind = [3.5, -2]\n" + single_cue("peony", 10).substr(7));
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  EXPECT_TRUE(c.script.site.water);
  ASSERT_TRUE(c.script.site.wind);
  EXPECT_FLOAT_EQ(c.script.site.wind->x, 3.5f);
  EXPECT_FLOAT_EQ(c.script.site.wind->y, -2.0f);
  EXPECT_TRUE(c.warnings().empty()) << ::testing::PrintToString(c.warnings());
}

TEST(SiteKeys, ASiteWithoutThemHasNoWaterAndLeavesTheWindToTheLook) {
  const auto c = compile(single_cue("peony", 10));
  ASSERT_TRUE(c.ok);
  EXPECT_FALSE(c.script.site.water);
  EXPECT_FALSE(c.script.site.wind);
  const auto dry = compile("[site]\nwater = false\n" + single_cue("peony", 10).substr(7));
  ASSERT_TRUE(dry.ok);
  EXPECT_FALSE(dry.script.site.water);
}

TEST(SiteKeys, AWindShowsArePutOffInIsWarnedOfAndStillCompiles) {
  struct case_t {
    const char* wind;
    bool warned;
  };
  // 40 km/h is 11.1 m/s.
  for (const case_t& k : {case_t{"[11, 0]", false}, case_t{"[0, -11.2]", true}, case_t{"[9, 9]", true},
                          case_t{"[30, 0]", true}}) {
    const auto c = compile("[site]\nwind = " + std::string(k.wind) + "\n" + single_cue("peony", 10).substr(7));
    ASSERT_TRUE(c.ok) << k.wind;
    ASSERT_TRUE(c.script.site.wind) << k.wind;
    if (k.warned) {
      ASSERT_EQ(c.warnings().size(), 1u) << k.wind;
      EXPECT_NE(c.warnings()[0].find("test.show.toml:2:8: warning: a wind of "), std::string::npos)
          << c.warnings()[0];
      EXPECT_NE(c.warnings()[0].find("shows are put off above 40 km/h"), std::string::npos) << c.warnings()[0];
    } else {
      EXPECT_TRUE(c.warnings().empty()) << k.wind;
    }
  }
}

// The water lies between the positions and the audience: its shore a
// little in front of the nearest position, reaching to the audience.
TEST(SiteKeys, TheWaterLiesBetweenThePositionsAndTheAudience) {
  struct case_t {
    const char* site;
    libgr::position2_t shore;
    libgr::direction2_t facing;
    float width;
  };
  const case_t cases[] = {
      // The audience 150 m south of the positions: a tenth of the gap to spare.
      {"audience = [[-200, -150], [200, -150]]\n", {0.0f, -15.0f}, {0.0f, -1.0f}, 135.0f},
      // East of them, 300 m from the nearer position.
      {"audience = [[330, -50], [330, 50]]\n", {60.0f, 0.0f}, {1.0f, 0.0f}, 270.0f},
      // No audience: in front of them towards -y, as far as the default camera.
      {"", {0.0f, -30.0f}, {0.0f, -1.0f}, 270.0f},
  };
  for (const case_t& k : cases) {
    const std::string script = std::string("[site]\nwater = true\n") + k.site +
                               "[[site.position]]\nname = \"A\"\nat = [-30, 0]\n"
                               "[[site.position]]\nname = \"B\"\nat = [30, 0]\n";
    const auto c = compile(script);
    ASSERT_TRUE(c.ok) << k.site << ::testing::PrintToString(c.errors());
    const hokuva::site_t& s = c.script.site;
    EXPECT_NEAR(s.shore.x, k.shore.x, 1e-3) << k.site;
    EXPECT_NEAR(s.shore.y, k.shore.y, 1e-3) << k.site;
    EXPECT_NEAR(s.shore_facing.x, k.facing.x, 1e-6) << k.site;
    EXPECT_NEAR(s.shore_facing.y, k.facing.y, 1e-6) << k.site;
    EXPECT_NEAR(s.water_width, k.width, 1e-3) << k.site;
  }
}

}  // namespace
