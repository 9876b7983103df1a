/*
 * Pins what the sample builders put into a show: the grid of star directions, then each builder's
 * shells, groups, layers and colour ramps. Expected values come from double-precision formulas
 * worked out here, from pinned float bits, or from replaying the random generator with the same
 * seed. The grid is tested first because the tests of the susuki, simple and single builders take
 * its directions as their reference. Values that are only passed through are compared exactly, and
 * computed directions within a tolerance or bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>

#include "hokuva/show/sample.h"
#include "libgr/constants.h"

namespace {

using hokuva::firework_t;
using libgr::color3a_t;
using libgr::direction3_t;

constexpr double pi = 3.14159265358979323846;

// The angle above the horizontal in degrees, from -90 straight down to 90 straight up. Dividing by
// the length lets it take directions that aren't of unit length, but not a zero one. The casts
// make the squares double, so they add no float rounding.
double elevation_of(const direction3_t& d) {
  return std::asin(d.z / std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z)) * 180.0 / pi;
}

void expect_near(const direction3_t& got, double x, double y, double z, double tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, x, tolerance) << what;
  EXPECT_NEAR(got.y, y, tolerance) << what;
  EXPECT_NEAR(got.z, z, tolerance) << what;
}

// Every builder gives its shells these values unless a composite changes
// the launch time or the velocity.
void expect_oneshell_values(const firework_t& shell, bool own_launch = true) {
  EXPECT_FALSE(shell.launched);
  EXPECT_FALSE(shell.exploded);
  if (own_launch) {
    EXPECT_EQ(shell.launchtime, 0.0f);
    EXPECT_EQ(shell.velocity, (direction3_t{0, 0, 20}));
  }
  EXPECT_EQ(shell.position, libgr::origin);
  EXPECT_EQ(shell.bursttime, 2.0f);
  EXPECT_EQ(shell.size, 250.0f);
  EXPECT_EQ(shell.drag, 0.95f);
  EXPECT_EQ(shell.color, libgr::white);
}

TEST(Grid, RowsAndDirectionsAgreeWithDoublePrecisionTrigonometry) {
  const auto grid = hokuva::makegrid();
  ASSERT_EQ(grid.size(), 176u);
  std::map<long, int> rows;
  // Stars per row, keyed by elevation. There is no row at 90, which is why the counts above and
  // below the horizon differ by the 4 stars at -90.
  const std::map<long, int> expected_rows = {{-90, 4}, {-80, 4}, {-70, 5}, {-60, 6}, {-50, 6}, {-40, 8},
                                             {-30, 9}, {-20, 12}, {-10, 18}, {0, 36}, {10, 18}, {20, 12},
                                             {30, 9}, {40, 8},   {50, 6},   {60, 6}, {70, 5},  {80, 4}};
  std::size_t i = 0;
  for (int e = -90; e < 90; e += 10) {
    // The azimuth step widens towards the poles, to keep the stars from crowding there. At
    // elevation 0 it is 10 degrees, giving 36 stars; at -70 it is 80, giving -180, -100, -20, 60
    // and 140, so 5 stars.
    for (int a = -180; a < 180; a += std::abs(e) + 10) {
      ASSERT_LT(i, grid.size());
      const double ar = a * pi / 180, er = e * pi / 180;
      expect_near(grid[i], std::cos(ar) * std::cos(er), std::sin(ar) * std::cos(er), std::sin(er), 1e-6,
                  "direction " + std::to_string(i));
      // Rounding to whole degrees keeps float noise from splitting a row over two keys.
      ++rows[std::lround(elevation_of(grid[i]))];
      ++i;
    }
  }
  EXPECT_EQ(i, 176u);
  EXPECT_EQ(rows, expected_rows);
  // The -90 row points down with tiny, not zero, sideways parts.
  EXPECT_EQ(grid[0].z, -1.0f);
  // A right angle in float radians is not exact, so its cosine comes out near 4.4e-8 instead of 0.
  EXPECT_NE(grid[0].x, 0.0f);
  // The nine rows below the horizon hold 72 stars, so index 72 opens the level row at azimuth
  // -180, pointing along -x.
  EXPECT_NEAR(grid[72].x, -1.0f, 1e-7);
  EXPECT_NEAR(grid[72].y, 0.0f, 1e-7);
  EXPECT_EQ(grid[72].z, 0.0f);
}

// Bit for bit as an independent peer computes them (Python over the C
// library's sinf and cosf): radians rounded to float from the double product,
// single-precision trigonometry and products.
TEST(Grid, DirectionsAreReproducibleBitForBit) {
  struct pinned_t {
    std::size_t index;
    direction3_t direction;
  };
  // Hex literals state each float exactly. Index 100, for example, is star 28 of the level row, at
  // azimuth -180 + 28 * 10 = 100 degrees, hence x = cos 100 = -0.174 and y = 0.985.
  const pinned_t pinned[] = {
      {0, {0x1.777a5cp-25f, -0x1.135bdap-48f, -1.0f}},
      {4, {-0x1.63a1aep-3f, 0x1.04cde8p-26f, -0x1.f838b8p-1f}},
      {41, {-0x1.53aafep-1f, 0x1.1d03e8p-1f, -0.5f}},
      {72, {-1.0f, 0x1.777a5cp-24f, 0.0f}},
      {100, {-0x1.63a1aap-3f, 0x1.f838b8p-1f, 0.0f}},
      {175, {-0x1.04cde8p-27f, 0x1.63a1aep-3f, 0x1.f838b8p-1f}},
  };
  const auto grid = hokuva::makegrid();
  ASSERT_EQ(grid.size(), 176u);
  for (const pinned_t& p : pinned) EXPECT_EQ(grid[p.index], p.direction) << "direction " << p.index;
}

TEST(Susuki, OneShellOf176StarsWithBodyAndTrail) {
  std::vector<firework_t> show;
  // A shell is already in the list, to show that the builder appends and leaves earlier shells as
  // they were.
  hokuva::makesimple(show, 1.0f, libgr::black);
  const firework_t before = show[0];
  hokuva::makesusuki(show);
  ASSERT_EQ(show.size(), 2u);
  EXPECT_EQ(show[0].fires.size(), before.fires.size());
  EXPECT_EQ(show[0].fires[5].speed, 1.0f);

  const firework_t& shell = show[1];
  expect_oneshell_values(shell);
  const auto grid = hokuva::makegrid();
  ASSERT_EQ(shell.fires.size(), 176u);
  std::size_t layers = 0;
  for (std::size_t g = 0; g < shell.fires.size(); ++g) {
    const hokuva::fire_t& group = shell.fires[g];
    EXPECT_EQ(group.direction, grid[g]);
    EXPECT_EQ(group.speed, 25.0f);
    // One body layer and 320 sparks. The sparks share one delay of 1/32 s rather than growing
    // ones, and 320 times that is 10 s, the length of the body's ramp.
    ASSERT_EQ(group.powders.size(), 321u);
    layers += group.powders.size();
    const hokuva::powder_t& body = group.powders[0];
    EXPECT_EQ(body.delay, 0.0f);
    EXPECT_EQ(body.size, 25.0f);
    EXPECT_EQ(body.drag, 0.95f);
    ASSERT_EQ(body.films.size(), 1u);
    EXPECT_EQ(body.films[0].duration, 10.0f);
    EXPECT_EQ(body.films[0].from, (color3a_t{0.82f, 0.82f, 0.82f, 1}));
    EXPECT_EQ(body.films[0].to, (color3a_t{0.75f, 0.75f, 0.75f, 1}));
    for (std::size_t k = 1; k < group.powders.size(); ++k) {
      const hokuva::powder_t& spark = group.powders[k];
      // ASSERT stops at the first mismatch; with EXPECT a wrong constant would be reported for
      // each of 176 * 320 = 56320 sparks.
      ASSERT_EQ(spark.delay, 0.03125f);
      ASSERT_EQ(spark.size, 12.5f);
      ASSERT_EQ(spark.drag, 0.9f);
      ASSERT_EQ(spark.films.size(), 1u);
      ASSERT_EQ(spark.films[0].duration, 0.25f);
      ASSERT_EQ(spark.films[0].from, (color3a_t{1, 0.75f, 0.5f, 1}));
      ASSERT_EQ(spark.films[0].to, libgr::black);
    }
  }
  EXPECT_EQ(layers, 176u * 321u);
  // Where the shell bursts, by the damping rule.
  const float t = shell.bursttime;
  // With t = 2 this is (-9.8 + 20) * 0.95^2 * 2 = 10.2 * 0.9025 * 2 = 18.411.
  const float height = ((t * 0.5f) * -9.8f + shell.velocity.z) * std::pow(shell.drag, t) * t;
  EXPECT_NEAR(height, 18.411f, 1e-4f);
}

TEST(Simple, OneConstantRampPerGridStar) {
  const color3a_t c{0.25f, 0.5f, 0.75f, 1};
  std::vector<firework_t> show;
  hokuva::makesimple(show, 6.25f, c);
  ASSERT_EQ(show.size(), 1u);
  expect_oneshell_values(show[0]);
  const auto grid = hokuva::makegrid();
  ASSERT_EQ(show[0].fires.size(), 176u);
  for (std::size_t g = 0; g < 176; ++g) {
    const hokuva::fire_t& group = show[0].fires[g];
    EXPECT_EQ(group.direction, grid[g]);
    // Only speed and colour come from the arguments; the layer's size, drag and duration below are
    // the builder's own.
    EXPECT_EQ(group.speed, 6.25f);
    ASSERT_EQ(group.powders.size(), 1u);
    const hokuva::powder_t& layer = group.powders[0];
    EXPECT_EQ(layer.delay, 0.0f);
    EXPECT_EQ(layer.size, 125.0f);
    EXPECT_EQ(layer.drag, 0.9f);
    ASSERT_EQ(layer.films.size(), 1u);
    EXPECT_EQ(layer.films[0].duration, 20.0f);
    EXPECT_EQ(layer.films[0].from, c);
    EXPECT_EQ(layer.films[0].to, c);
  }
}

// The colour of a layer at local time u by the ramp rule; false when burnt out.
bool ramp_colour(const std::vector<hokuva::film_t>& films, float u, color3a_t& out) {
  for (const hokuva::film_t& r : films) {
    // With >= a moment on the border belongs to the ramp that ends there, so it gets that ramp's
    // end colour.
    if (r.duration >= u) {
      // The weight of the start colour falls from 1 to 0 over the ramp. At u = 1/64 in a ramp of
      // 1/32 it is 0.5. A ramp of zero length would divide 0 by 0 at u = 0.
      const float w = (r.duration - u) / r.duration;
      out = {w * r.from.r + (1 - w) * r.to.r, w * r.from.g + (1 - w) * r.to.g, w * r.from.b + (1 - w) * r.to.b,
             w * r.from.a + (1 - w) * r.to.a};
      return true;
    }
    // From here on u counts from the start of the next ramp.
    u -= r.duration;
  }
  return false;
}

TEST(Blink, FlashesPaleYellowSixteenTimesASecondForTenSeconds) {
  std::vector<firework_t> show;
  hokuva::makeblink(show);
  ASSERT_EQ(show.size(), 1u);
  expect_oneshell_values(show[0]);
  ASSERT_EQ(show[0].fires.size(), 176u);
  const color3a_t pale{1, 1, 0.75f, 1};
  for (const hokuva::fire_t& group : show[0].fires) {
    EXPECT_EQ(group.speed, 25.0f);
    ASSERT_EQ(group.powders.size(), 1u);
    EXPECT_EQ(group.powders[0].size, 125.0f);
    const auto& films = group.powders[0].films;
    // Each flash takes two ramps, up and down, of 1/32 s each: 16 flashes a second, and 320 ramps
    // in 10 s.
    ASSERT_EQ(films.size(), 320u);
    for (std::size_t k = 0; k < films.size(); ++k) {
      ASSERT_EQ(films[k].duration, 0.03125f);
      // Even ramps rise from black and odd ones fall back to it, so each ramp starts in the colour
      // where the last one ended.
      ASSERT_EQ(films[k].from, k % 2 ? pale : libgr::black);
      ASSERT_EQ(films[k].to, k % 2 ? libgr::black : pale);
    }
  }
  const auto& films = show[0].fires[0].powders[0].films;
  const double total = std::accumulate(films.begin(), films.end(), 0.0,
                                       [](double s, const hokuva::film_t& f) { return s + f.duration; });
  // Exact comparison works because 1/32 and its multiples have no rounding error in binary.
  EXPECT_EQ(total, 10.0);

  struct moment_t {
    float u;
    color3a_t colour;
  };
  const moment_t moments[] = {
      {1.0f / 64, {0.5f, 0.5f, 0.375f, 1}},  // halfway up the first flash
      {0.03125f, pale},                      // end of a rising ramp: its to colour
      {0.0625f, libgr::black},
      {10.0f, libgr::black},
  };
  for (const moment_t& m : moments) {
    color3a_t c{};
    ASSERT_TRUE(ramp_colour(films, m.u, c)) << m.u;
    EXPECT_EQ(c, m.colour) << "at " << m.u;
  }
  color3a_t c{};
  // After 319 ramps about 0.041 s remain, more than the last ramp's 0.03125, so the star is out.
  // At exactly 10 s the last ramp still answers, with black.
  EXPECT_FALSE(ramp_colour(films, 10.01f, c));
}

// An independent rotation: Rodrigues' formula in double precision.
direction3_t rotate(const direction3_t& v, double degrees, double ax, double ay, double az) {
  // The axis must have unit length, or the result is scaled. Turning (0, 0, -1) by 60 degrees
  // about x gives (0, 0.866, -0.5), which is 30 degrees below the horizon.
  const double t = degrees * pi / 180, c = std::cos(t), s = std::sin(t);
  const double dot = ax * v.x + ay * v.y + az * v.z;
  const double cx = ay * v.z - az * v.y, cy = az * v.x - ax * v.z, cz = ax * v.y - ay * v.x;
  return {float(v.x * c + cx * s + ax * dot * (1 - c)), float(v.y * c + cy * s + ay * dot * (1 - c)),
          float(v.z * c + cz * s + az * dot * (1 - c))};
}

TEST(Single, ThreeCrownsOf464Stars) {
  std::vector<firework_t> show;
  hokuva::makesingle(show);
  ASSERT_EQ(show.size(), 1u);
  expect_oneshell_values(show[0]);
  const auto& fires = show[0].fires;
  // 112 white groups in the outer crown, then a pink and an inner white one for each of the 176
  // grid directions: 112 + 2 * 176.
  ASSERT_EQ(fires.size(), 464u);
  for (const hokuva::fire_t& g : fires) {
    EXPECT_EQ(g.speed, 12.5f);
    ASSERT_EQ(g.powders.size(), 1u);
    EXPECT_EQ(g.powders[0].size, 125.0f);
    EXPECT_EQ(g.powders[0].drag, 0.9f);
    ASSERT_EQ(g.powders[0].films.size(), 1u);
    EXPECT_EQ(g.powders[0].films[0].duration, 20.0f);
  }

  // Groups 1 to 8: down, up, three 30 degrees below the horizon, three above.
  const direction3_t down{0, 0, -1};
  const double elevations[8] = {-90, 90, -30, -30, -30, 30, 30, 30};
  const double zturn[8] = {0, 0, 0, 120, 240, 60, 180, 300};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(elevation_of(fires[i].direction), elevations[i], 1e-3) << "group " << i + 1;
    // Down and up lie on the z axis, so their elevation already fixes them.
    if (i < 2) continue;
    // The tilt about x must come before the turn about z: turned first, the downward vector would
    // stay where it is and all three groups would coincide.
    const direction3_t want = rotate(rotate(down, i < 5 ? 60 : 120, 1, 0, 0), zturn[i], 0, 0, 1);
    expect_near(fires[i].direction, want.x, want.y, want.z, 1e-5, "group " + std::to_string(i + 1));
  }
  // The p = 5 rounds spread with the azimuth: group 57 is the first of them.
  const double e = -85 * pi / 180;
  const direction3_t d1{float(-std::cos(e)), 0.0f, float(std::sin(e))};
  expect_near(fires[56].direction, d1.x, d1.y, d1.z, 1e-6, "group 57");
  // Group 59 stands to group 57 as group 3 to group 1: the round's first direction tilted by 60
  // degrees about x, with no turn about z.
  const direction3_t p5 = rotate(d1, 60, 1, 0, 0);
  expect_near(fires[58].direction, p5.x, p5.y, p5.z, 1e-5, "group 59");

  const color3a_t pink{1, 0.5f, 0.5f, 1};
  for (std::size_t i = 0; i < 112; ++i) EXPECT_EQ(fires[i].powders[0].films[0].from, libgr::white);
  const auto grid = hokuva::makegrid();
  for (std::size_t k = 0; k < 176; ++k) {
    // Pink and inner groups alternate, so grid direction k is found at 112 + 2k and 113 + 2k.
    const hokuva::fire_t& outer = fires[112 + 2 * k];
    const hokuva::fire_t& inner = fires[113 + 2 * k];
    const direction3_t d = grid[k];
    // All groups have the same speed, so the two smaller crowns differ from the outer one by the
    // length of their directions, 2/3 and 1/3. Normalising them would lose that.
    expect_near(outer.direction, d.x * 2.0 / 3, d.y * 2.0 / 3, d.z * 2.0 / 3, 1e-6, "pink " + std::to_string(k));
    expect_near(inner.direction, d.x / 3.0, d.y / 3.0, d.z / 3.0, 1e-6, "inner " + std::to_string(k));
    EXPECT_EQ(outer.powders[0].films[0].from, pink);
    EXPECT_EQ(outer.powders[0].films[0].to, pink);
    EXPECT_EQ(inner.powders[0].films[0].from, libgr::white);
  }
}

// Bit for bit as an independent peer computes them (Python emulating the
// single-precision rotation matrix and the left-to-right row-vector product).
TEST(Single, CrownDirectionsAreReproducibleBitForBit) {
  struct pinned_t {
    std::size_t index;
    direction3_t direction;
  };
  // The z values next to a half are one float step off 0.5, the rounding left by the rotations,
  // and must not be tidied. Entries 63 and 111 are meant to be equal.
  const pinned_t pinned[] = {
      {2, {0x1.777a5cp-25f, 0x1.bb67b0p-1f, -0x1.fffffep-2f}},
      {3, {-0x1.800000p-1f, -0x1.bb67b2p-2f, -0x1.fffffep-2f}},
      {4, {0x1.800002p-1f, -0x1.bb67acp-2f, -0x1.fffffep-2f}},
      {5, {-0x1.800000p-1f, 0x1.bb67aep-2f, 0x1.000002p-1f}},
      {6, {0x1.12de74p-25f, -0x1.bb67aep-1f, 0x1.000002p-1f}},
      {7, {0x1.800000p-1f, 0x1.bb67a6p-2f, 0x1.000002p-1f}},
      {58, {-0x1.64fd7cp-4f, 0x1.b9b7bep-1f, -0x1.fe0d3ap-2f}},
      {63, {0x1.683a16p-1f, 0x1.03810ep-1f, 0x1.fe0d40p-2f}},
      {111, {0x1.683a16p-1f, 0x1.03810ep-1f, 0x1.fe0d40p-2f}},
  };
  std::vector<firework_t> show;
  hokuva::makesingle(show);
  ASSERT_EQ(show[0].fires.size(), 464u);
  for (const pinned_t& p : pinned) EXPECT_EQ(show[0].fires[p.index].direction, p.direction) << "group " << p.index + 1;
}

TEST(Random, TwentySmallShellsThenThreePeonies) {
  hokuva::showseed(7);
  std::vector<int> draws(60);
  // The 60 draws are recorded first, three for each of the 20 small shells. Seeding again with 7
  // makes the builder draw the same numbers, so an extra draw or another order in it fails the
  // test.
  for (int& r : draws) r = hokuva::showrand();
  hokuva::showseed(7);
  std::vector<firework_t> show;
  hokuva::makerandom(show);
  ASSERT_EQ(show.size(), 23u);
  for (int i = 0; i < 20; ++i) {
    const firework_t& s = show[i];
    expect_oneshell_values(s, false);
    EXPECT_EQ(s.launchtime, static_cast<float>(i) * 0.0675f);
    EXPECT_EQ(s.fires.size(), 176u);
    EXPECT_EQ(s.fires[0].speed, 6.25f);
    const int r1 = draws[3 * i], r2 = draws[3 * i + 1], r3 = draws[3 * i + 2];
    // Computed in double and rounded to float once, as the exact comparison needs. A draw of 0
    // gives x = -5 and 32767 gives 5; y spans -2.5 to 2.5 and z spans 15 to 20.
    EXPECT_EQ(s.velocity.x, static_cast<float>(r1 / 32767.0 * 10 - 5));
    EXPECT_EQ(s.velocity.y, static_cast<float>(r2 / 32767.0 * 5 - 2.5));
    EXPECT_EQ(s.velocity.z, static_cast<float>(r3 / 32767.0 * 5 + 15));
    EXPECT_GE(s.velocity.z, 15.0f);
    EXPECT_LE(s.velocity.z, 20.0f);
  }
  EXPECT_NEAR(show[19].launchtime, 1.2825f, 1e-6f);
  struct peony_t {
    float launch;
    direction3_t velocity;
  };
  const peony_t peonies[3] = {{2.5f, {-5, 0, 15}}, {2.5f, {5, 0, 15}}, {2.75f, {0, 0, 17.5f}}};
  for (int k = 0; k < 3; ++k) {
    // The peonies follow the small shells in the list, and launch later too: the last small one
    // goes up at 19 * 0.0675 = 1.2825 s.
    const firework_t& s = show[20 + k];
    expect_oneshell_values(s, false);
    EXPECT_EQ(s.launchtime, peonies[k].launch);
    EXPECT_EQ(s.velocity, peonies[k].velocity);
    EXPECT_EQ(s.fires.size(), 464u);
  }
}

TEST(Random, GeneratorYieldsFifteenBitValues) {
  hokuva::showseed(1);
  int low = 32767, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = hokuva::showrand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  // With 100000 draws over 32768 values, an even generator comes within ten of both ends almost
  // surely. The fixed seed makes the outcome the same on each run.
  EXPECT_LT(low, 10);
  EXPECT_GT(high, 32757);
}

TEST(MiniExhibition, FiveShellsInListOrder) {
  struct expected_t {
    float launch;
    direction3_t velocity;
    std::size_t groups;
    color3a_t colour;
    float speed;
  };
  const color3a_t yellow{1, 1, 0.5f, 1}, green{0.5f, 1, 0.5f, 1};
  // The order is that of the list, not of launching: the large white shell stands first but goes
  // up last, at 1 s.
  const expected_t expected[5] = {{1, {0, 0, 17.5f}, 464, libgr::white, 12.5f},
                                  {0, {-5, 0, 15}, 176, yellow, 6.25f},
                                  {0, {5, 0, 15}, 176, yellow, 6.25f},
                                  {0.25f, {-2.5f, 0, 15}, 176, green, 6.25f},
                                  {0.25f, {2.5f, 0, 15}, 176, green, 6.25f}};
  std::vector<firework_t> show;
  hokuva::makeminiexhibition(show);
  ASSERT_EQ(show.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    expect_oneshell_values(show[i], false);
    EXPECT_EQ(show[i].launchtime, expected[i].launch) << i;
    EXPECT_EQ(show[i].velocity, expected[i].velocity) << i;
    ASSERT_EQ(show[i].fires.size(), expected[i].groups) << i;
    EXPECT_EQ(show[i].fires[0].powders[0].films[0].from, expected[i].colour) << i;
    EXPECT_EQ(show[i].fires[0].speed, expected[i].speed) << i;
  }
}

// Groups are built in a local list and copied into the shell, so a show
// keeps no room that was reserved while building it (makesingle reserves
// 1000 groups for 464).
TEST(Builders, ShellsKeepNoRoomReservedWhileBuilding) {
  struct builder_t {
    const char* name;
    void (*build)(std::vector<firework_t>&);
  };
  // makesimple also needs a speed and a colour, so a lambda supplies them; it captures nothing and
  // therefore converts to the plain function pointer.
  const builder_t builders[] = {
      {"susuki", hokuva::makesusuki},
      {"simple", [](std::vector<firework_t>& s) { hokuva::makesimple(s, 6.25f, libgr::white); }},
      {"blink", hokuva::makeblink},
      {"single", hokuva::makesingle},
      {"random", hokuva::makerandom},
      {"miniexhibition", hokuva::makeminiexhibition},
  };
  for (const builder_t& b : builders) {
    SCOPED_TRACE(b.name);
    std::vector<firework_t> show;
    b.build(show);
    for (std::size_t i = 0; i < show.size(); ++i) {
      // Capacity equal to size shows the copy: a list moved into the shell would bring its
      // reserved room along.
      EXPECT_EQ(show[i].fires.capacity(), show[i].fires.size()) << "shell " << i;
      for (const hokuva::fire_t& g : show[i].fires) ASSERT_EQ(g.powders.capacity(), g.powders.size()) << "shell " << i;
    }
  }
}

}  // namespace
