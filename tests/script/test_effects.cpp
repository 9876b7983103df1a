// What makes each effect that effect, measured on evaluated points.
#include <array>
#include <cmath>

#include "hokuva/script/effect_library.h"

#include "script_fixture.h"

namespace {

using namespace script_test;
using hokuva::primitive_t;

constexpr float cue_time = 10.0f;

std::vector<hokuva::firework_t> effect_show(const std::string& effect, const std::string& more) {
  const auto c = compile(single_cue(effect, cue_time, more));
  EXPECT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  return raised(c.show);
}

// How long after the cue something is still drawn, to 0.05 s.
float lifetime(std::vector<hokuva::firework_t> show) {
  float last = 0.0f;
  for (float t = cue_time + 0.01f; t < cue_time + 30.0f; t += 0.05f)
    if (!points_at(show, t).empty()) last = t - cue_time;
  return last;
}

struct centre_t {
  double x = 0, y = 0, z = 0;
};
// The plain mean of the points. Taken half a millisecond after a burst, before the stars spread,
// it serves as the burst point. An empty list gives 0/0 in all three coordinates, and comparisons
// with that fail.
centre_t centre(const std::vector<primitive_t>& points) {
  centre_t c;
  for (const auto& p : points) c.x += p.position.x, c.y += p.position.y, c.z += p.position.z;
  c.x /= points.size(), c.y /= points.size(), c.z /= points.size();
  return c;
}

double distance(const primitive_t& p, const centre_t& c) {
  return std::sqrt((p.position.x - c.x) * (p.position.x - c.x) +
                   (p.position.y - c.y) * (p.position.y - c.y) +
                   (p.position.z - c.z) * (p.position.z - c.z));
}

TEST(Peony, StarsFormOneRoundShellWithoutTails) {
  auto show = effect_show("peony", "caliber = 150");
  const auto points = points_at(show, cue_time + 1.5f);
  // One point per star: nothing trails behind.
  ASSERT_EQ(points.size(), show[0].fires.size());
  const centre_t c = centre(points);
  double lo = 1e9, hi = 0;
  for (const auto& p : points) lo = std::min(lo, distance(p, c)), hi = std::max(hi, distance(p, c));
  EXPECT_GT(lo, 0.9 * hi);
  // Stars all around: above, below, east, west, north and south of the centre.
  int sides[6] = {};
  // A side counts the stars more than half a radius out that way. On a sphere such a cap holds a
  // quarter of the surface, (1 - 0.5) / 2, while a flat disc would leave two opposite sides empty.
  // One star can count for two sides.
  for (const auto& p : points) {
    sides[0] += p.position.x > c.x + 0.5 * hi;
    sides[1] += p.position.x < c.x - 0.5 * hi;
    sides[2] += p.position.y > c.y + 0.5 * hi;
    sides[3] += p.position.y < c.y - 0.5 * hi;
    sides[4] += p.position.z > c.z + 0.5 * hi;
    sides[5] += p.position.z < c.z - 0.5 * hi;
  }
  for (int s : sides) EXPECT_GT(s, 10);
}

TEST(Chrysanthemum, StarsLeaveTrailsBehindThem) {
  auto show = effect_show("chrysanthemum", "caliber = 150");
  const std::size_t stars = show[0].fires.size();
  EXPECT_GT(points_at(show, cue_time + 1.5f).size(), 5 * stars);
  const centre_t burst = centre(points_at(show, cue_time + 0.0005f));
  // One star alone: its body first, then its sparks, which lie behind it
  // on its way out from the burst.
  for (std::size_t star : {std::size_t{0}, stars / 2, stars - 1}) {
    // Working on a copy keeps show whole for the next star; with a single star left, points[0] is
    // its body.
    std::vector<hokuva::firework_t> one = show;
    one[0].fires = {show[0].fires[star]};
    const auto points = points_at(one, cue_time + 1.5f);
    ASSERT_GT(points.size(), 4u);
    const double reach = distance(points[0], burst);
    for (std::size_t i = 1; i < points.size(); ++i) {
      // A spark lies closer to the burst than the body but past half its reach. The bound on gap
      // below adds that it is near the body, which rules out sparks on the far side of the burst.
      EXPECT_LT(distance(points[i], burst), reach);
      EXPECT_GT(distance(points[i], burst), 0.5 * reach);
      const double gap = std::sqrt(std::pow(points[i].position.x - points[0].position.x, 2) +
                                   std::pow(points[i].position.y - points[0].position.y, 2) +
                                   std::pow(points[i].position.z - points[0].position.z, 2));
      EXPECT_LT(gap, 0.5 * reach);
    }
  }
}

TEST(Willow, StarsDroopBelowTheBurstAndOutlastAPeonyThreeTimes) {
  auto willow = effect_show("willow", "caliber = 150");
  auto peony = effect_show("peony", "caliber = 150");
  EXPECT_GE(lifetime(willow), 3.0f * lifetime(peony));

  // Every star body, the one thrown straight up included, falls below the
  // burst point while it still burns (before its fade).
  const float burst_z = centre(points_at(willow, cue_time + 0.0005f)).z;
  // The first star's timing stands for the others. burn adds up its films except the last, which
  // is the fade; writing i + 1 < size rather than i < size - 1 also holds for an empty list, where
  // the unsigned subtraction would wrap.
  const auto& body = willow[0].fires[0].powders[0];
  float burn = 0.0f;
  for (std::size_t i = 0; i + 1 < body.films.size(); ++i) burn += body.films[i].duration;
  std::vector<hokuva::firework_t> bodies = willow;
  for (auto& star : bodies[0].fires) star.powders.resize(1);
  const auto points = points_at(bodies, cue_time + burn - 0.05f);
  // A star already out would have no point and escape the height check, so the counts must match
  // first.
  ASSERT_EQ(points.size(), bodies[0].fires.size());
  for (const auto& p : points) EXPECT_LT(p.position.z, burst_z);
}

TEST(Ring, StarsLieInOnePlaneAroundTheBurst) {
  for (double tilt : {0.0, 45.0, 90.0}) {
    SCOPED_TRACE(tilt);
    auto show = effect_show("ring", "caliber = 125\ntilt = " + std::to_string(tilt));
    const auto points = points_at(show, cue_time + 1.0f);
    ASSERT_GE(points.size(), 20u);
    const centre_t c = centre(points);
    // The plane's normal, from two stars a quarter of the ring apart.
    const auto& a = points[0].position;
    // Stars a quarter turn apart make u and v nearly perpendicular; opposite stars would lie on
    // one line through the centre and give a cross product of zero.
    const auto& b = points[points.size() / 4].position;
    const double u[3] = {a.x - c.x, a.y - c.y, a.z - c.z}, v[3] = {b.x - c.x, b.y - c.y, b.z - c.z};
    // The cross product of u and v, scaled below to length 1 so that the dot product with it is a
    // distance from the plane in metres.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& k : n) k /= len;
    const double radius = distance(points[0], c);
    for (const auto& p : points) {
      const double off = (p.position.x - c.x) * n[0] + (p.position.y - c.y) * n[1] +
                         (p.position.z - c.z) * n[2];
      EXPECT_LT(std::fabs(off), 0.01 * radius);
      EXPECT_NEAR(distance(p, c), radius, 0.01 * radius);
    }
    // Tilt 0 faces south (normal along y), 90 lies flat (normal along z).
    const double t = tilt * M_PI / 180.0;
    // The normal can point either way, so signs are dropped. At tilt 45 both parts are 0.707.
    EXPECT_NEAR(std::fabs(n[1]), std::cos(t), 0.02);
    EXPECT_NEAR(std::fabs(n[2]), std::sin(t), 0.02);
  }
}

TEST(Comet, RisesFromItsPositionWithATail) {
  auto show = effect_show("comet", "caliber = 50");
  // No lift: it starts at its cue.
  EXPECT_TRUE(points_at(show, cue_time - 0.01f).empty());
  const auto early = points_at(show, cue_time + 0.3f);
  const auto later = points_at(show, cue_time + 1.0f);
  ASSERT_FALSE(early.empty());
  ASSERT_GT(later.size(), 5u);
  // The head is the first point; the tail hangs below it, over the position.
  const auto& head = later[0].position;
  EXPECT_GT(head.z, early[0].position.z);
  EXPECT_GT(head.z, ground + 10.0f);
  for (const auto& p : later) {
    EXPECT_LE(p.position.z, head.z + 1.0f);
    EXPECT_GE(p.position.z, ground);
    EXPECT_NEAR(p.position.x, 0.0f, 0.5f);
    EXPECT_NEAR(p.position.y, 0.0f, 0.5f);
  }
  // The lowest spark must hang more than 10 m below the head, so a cluster close to the head does
  // not pass for a tail.
  float lowest = head.z;
  for (const auto& p : later) lowest = std::min(lowest, p.position.z);
  EXPECT_LT(lowest, head.z - 10.0f);
}

TEST(Mine, ThrowsAConeOfStarsUpFromTheGround) {
  auto show = effect_show("mine", "caliber = 75");
  EXPECT_TRUE(points_at(show, cue_time - 0.01f).empty());
  const std::size_t stars = show[0].fires.size();
  EXPECT_GE(stars, 30u);
  std::vector<hokuva::firework_t> bodies = show;
  for (auto& star : bodies[0].fires) star.powders.resize(1);
  const auto first = points_at(bodies, cue_time + 0.2f);
  const auto points = points_at(bodies, cue_time + 1.0f);
  ASSERT_EQ(points.size(), stars);
  float top = ground;
  for (std::size_t i = 0; i < stars; ++i) {
    const auto& p = points[i].position;
    EXPECT_GT(p.z, first[i].position.z);  // still rising
    // The cone opens from the position by 20 degrees to each side of the vertical: at 20 m up, a
    // star may be 7.3 m out.
    const double up = p.z - ground;
    EXPECT_GT(up, 0.0);
    // Inside a narrow cone over the position.
    EXPECT_LT(std::hypot(p.x, p.y), std::tan(20.0 * M_PI / 180.0) * up);
    top = std::max(top, p.z);
  }
  EXPECT_GT(top - ground, 20.0f);
}

TEST(Dahlia, FewerLargerStarsThanAPeonyThatBurnLonger) {
  auto dahlia = effect_show("dahlia", "caliber = 150");
  auto peony = effect_show("peony", "caliber = 150");
  // Doubling the dahlia's count avoids the rounding of an integer half.
  EXPECT_LE(2 * dahlia[0].fires.size(), peony[0].fires.size());
  EXPECT_GT(dahlia[0].fires[0].powders[0].size, peony[0].fires[0].powders[0].size);
  EXPECT_GE(lifetime(dahlia), 1.3f * lifetime(peony));
}

TEST(Palm, StarsFlyOutInAFewArms) {
  auto show = effect_show("palm", "caliber = 125");
  std::vector<hokuva::firework_t> bodies = show;
  for (auto& star : bodies[0].fires) star.powders.resize(1);
  const centre_t burst = centre(points_at(bodies, cue_time + 0.0005f));
  const float t = 1.5f;
  const auto points = points_at(bodies, cue_time + t);
  ASSERT_GE(points.size(), 30u);
  // Gravity moves every star alike: taken out, each star lies along its
  // direction from the burst.
  const double drop = 4.9 * t * t * std::pow(bodies[0].fires[0].powders[0].drag, t);
  // Group the stars by direction: each lies within a few degrees of one of
  // at most seven arms, several stars to an arm.
  std::vector<std::array<double, 3>> arms;
  std::vector<int> members;
  for (const auto& p : points) {
    std::array<double, 3> d{p.position.x - burst.x, p.position.y - burst.y,
                            p.position.z - burst.z + drop};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& k : d) k /= l;
    // Takes the first arm whose direction has a cosine of at least 0.98 with this star's, within
    // about 11.5 degrees; when there is none, the star founds a new arm. arms and members grow
    // together, so one index serves both.
    std::size_t i = 0;
    while (i < arms.size() && arms[i][0] * d[0] + arms[i][1] * d[1] + arms[i][2] * d[2] < 0.98) ++i;
    if (i == arms.size()) arms.push_back(d), members.push_back(0);
    ++members[i];
  }
  EXPECT_LE(arms.size(), 7u);
  for (int m : members) EXPECT_GE(m, 4);
}

TEST(Horsetail, StarsGoUpAShortWayThenFallWithLongTails) {
  auto show = effect_show("horsetail", "caliber = 150");
  auto peony = effect_show("peony", "caliber = 150");
  // The stars without their trail sparks: those of the burst, and those
  // they go on as when they stop going across.
  std::vector<hokuva::firework_t> bodies = show;
  for (auto& shell : bodies)
    for (auto& star : shell.fires) star.powders.resize(1);
  const float burst_z = centre(points_at(bodies, cue_time + 0.0005f)).z;
  // Half a second in, no star has gone much lower than gravity alone takes
  // it: none was thrown downward (a sphere's lowest would be 15 m down).
  const double drag = bodies[0].fires[0].powders[0].drag;
  const double sag = 4.9 * 0.25 * std::pow(drag, 0.5);
  double mean = 0.0;
  const auto early = points_at(bodies, cue_time + 0.5f);
  for (const auto& p : early) {
    EXPECT_GE(p.position.z, burst_z - sag - 0.5);
    mean += p.position.z;
  }
  EXPECT_GT(mean / early.size(), burst_z + 1.0);
  const auto late = points_at(bodies, cue_time + 6.0f);
  EXPECT_FALSE(late.empty());
  for (const auto& p : late) EXPECT_LT(p.position.z, burst_z);
  EXPECT_GT(points_at(show, cue_time + 3.0f).size(), 10 * show[0].fires.size());
  EXPECT_GE(lifetime(show), 2.0f * lifetime(peony));
}

TEST(Diadem, AStillWhiteCentreInsideColouredStars) {
  auto show = effect_show("diadem", "caliber = 150\ncolour = \"red\"");
  const centre_t burst = centre(points_at(show, cue_time + 0.0005f));
  const auto points = points_at(show, cue_time + 2.0f);
  // One point per star: neither group trails, so the white points can be counted as stars.
  ASSERT_EQ(points.size(), show[0].fires.size());
  double outer = 0.0, inner = 0.0;
  std::size_t white = 0;
  for (const auto& p : points) {
    const bool is_white = p.color.g > 0.9f;
    white += is_white;
    // The two groups differ only in colour and speed: measure each.
    const double r = std::hypot(p.position.x - burst.x, p.position.y - burst.y);
    if (is_white)
      inner = std::max(inner, r);
    else
      outer = std::max(outer, r);
  }
  EXPECT_GE(white, 30u);
  EXPECT_LT(inner, 0.25 * outer);
}

class LibraryEffect : public ::testing::TestWithParam<std::string> {};

TEST_P(LibraryEffect, CompilesAtItsDefaultsAndGoesOutAboveTheGround) {
  const hokuva::effect_def_t* effect = hokuva::find_effect(GetParam());
  ASSERT_NE(effect, nullptr);
  for (double caliber : {effect->caliber.low, effect->caliber.fallback, effect->caliber.high}) {
    SCOPED_TRACE(caliber);
    const auto c = compile(single_cue(effect->name, 30.0, "caliber = " + std::to_string(caliber)));
    ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
    auto show = raised(c.show);
    const bool aerial = effect->kind == hokuva::effect_kind_t::aerial;
    EXPECT_EQ(c.script.cues[0].prefire > 0.0, aerial);
    // Before the burst only the rising shell shows (with a palm's trunk).
    if (effect->trunk)
      EXPECT_GT(points_at(show, 29.999f).size(), 1u);
    else
      EXPECT_EQ(points_at(show, 29.999f).size(), aerial ? 1u : 0u);
    EXPECT_GE(points_at(show, 30.001f).size(), show[0].fires.size());
    bool lit = true;
    for (float t = 30.05f; lit && t < 60.0f; t += 0.1f) {
      const auto points = points_at(show, t);
      lit = !points.empty();
      for (const auto& p : points) ASSERT_GE(p.position.z, ground) << t;
    }
    EXPECT_FALSE(lit);
  }
}

// The lambda is called on the spot to collect the names from the library, so a new effect is
// tested without an edit here. A name doubles as the test's suffix, so it must keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, LibraryEffect, ::testing::ValuesIn([] {
                           std::vector<std::string> names;
                           for (const auto& e : hokuva::effect_library()) names.push_back(e.name);
                           return names;
                         }()),
                         [](const auto& info) { return info.param; });

}  // namespace
