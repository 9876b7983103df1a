// What makes each newer effect that effect, measured on evaluated points at
// calibres across each effect's range.
#include <cmath>

#include "hokuva/script/effect_library.h"

#include "script_fixture.h"

namespace {

using namespace script_test;
using hokuva::primitive_t;

// Compiles one-cue scripts for a single effect, evaluates the show at chosen moments around the
// cue and checks counts, places, colours and sizes of the points against what sets the effect
// apart. Most tests go the same way: show_of builds the raised show, bodies strips the trail
// sparks where they would upset a count, and points_at samples it. Times are offsets from the cue,
// which is the burst for aerial shells and the first shot for candles and cakes. Thresholds are
// loose on purpose of scale: they must hold at small and large calibres alike.
constexpr float cue = 10.0f;

// The extra settings go after the caliber line of the same cue, one per line. A script that fails
// to compile is reported with its errors, but the test goes on with whatever show came back, since
// a function returning a value cannot use ASSERT.
std::vector<hokuva::firework_t> show_of(const std::string& effect, double caliber,
                                        const std::string& more = "") {
  const auto c = compile(single_cue(effect, cue, "caliber = " + std::to_string(caliber) + "\n" + more));
  EXPECT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  return raised(c.show);
}

// Star bodies only: every trail spark taken away.
std::vector<hokuva::firework_t> bodies(std::vector<hokuva::firework_t> show) {
  // The first powder is the star itself and the later ones are its sparks, so keeping one leaves
  // one point a star. The show is taken by value, so the caller's copy keeps its trails.
  for (auto& f : show)
    for (auto& star : f.fires) star.powders.resize(1);
  return show;
}

double gap(const primitive_t& a, const primitive_t& b) {
  return std::sqrt(std::pow(a.position.x - b.position.x, 2) + std::pow(a.position.y - b.position.y, 2) +
                   std::pow(a.position.z - b.position.z, 2));
}

double nearest(const primitive_t& p, const std::vector<primitive_t>& points) {
  // With no points to compare, the huge start value comes back, so a check for a small distance
  // fails instead of passing.
  double best = 1e30;
  for (const auto& q : points) best = std::min(best, gap(p, q));
  return best;
}

// Seconds after the cue at which the show last drew a point. It samples every 0.05 s for 30 s, so
// the answer can be up to about one step short, and a gap in the middle does not end the count. A
// show that draws nothing gives 0.
float lifetime(std::vector<hokuva::firework_t> show) {
  float last = 0.0f;
  for (float t = cue + 0.01f; t < cue + 30.0f; t += 0.05f)
    if (!points_at(show, t).empty()) last = t - cue;
  return last;
}

// The two ends and a middle value of the aerial range, in millimetres. Candle and cake use lists
// of their own, which start lower.
const double aerial_calibres[] = {50.0, 150.0, 300.0};

TEST(Crossette, EachStarSplitsIntoFourAtTheSetTimeWithoutAJump) {
  // A split of 0 means the script sets none, and the time is then read from the effect library, so
  // both the default and a set value of 1.3 s are tried.
  for (double caliber : aerial_calibres)
    for (double split : {0.0, 1.3}) {
      SCOPED_TRACE(caliber);
      SCOPED_TRACE(split);
      auto show = bodies(show_of("crossette", caliber, split > 0 ? "split = " + std::to_string(split) : ""));
      const double at = split > 0 ? split : hokuva::effect_default(*hokuva::find_effect("crossette"), "split");
      const std::size_t stars = show[0].fires.size();
      // Two frames 0.004 s apart bracket the split: the first must still show whole stars, the
      // second only pieces.
      const auto before = points_at(show, cue + static_cast<float>(at) - 0.002f);
      const auto after = points_at(show, cue + static_cast<float>(at) + 0.002f);
      ASSERT_EQ(before.size(), stars);
      ASSERT_EQ(after.size(), 4 * stars);
      // Every piece starts where a star was; every star gives four pieces.
      std::vector<int> pieces(stars, 0);
      for (const auto& p : after) {
        // Each piece is given to the star nearest to it just before the split. The 0.3 limit over
        // 0.004 s allows speeds up to 75 units a second, yet catches a piece that starts
        // elsewhere.
        std::size_t best = 0;
        for (std::size_t i = 1; i < stars; ++i)
          if (gap(p, before[i]) < gap(p, before[best])) best = i;
        EXPECT_LT(gap(p, before[best]), 0.3);
        ++pieces[best];
      }
      for (int n : pieces) EXPECT_EQ(n, 4);
      // Shortly after, the four pieces of a star have moved apart.
      const auto later = points_at(show, cue + static_cast<float>(at) + 0.5f);
      ASSERT_EQ(later.size(), 4 * stars);
      EXPECT_GT(gap(later[0], later[1]), 1.0);
    }
}

TEST(Strobe, BrightnessAlternatesAtItsRate) {
  for (double caliber : aerial_calibres)
    for (double rate : {8.0, 5.0}) {
      SCOPED_TRACE(caliber);
      SCOPED_TRACE(rate);
      auto show = bodies(show_of("strobe", caliber, "flicker = " + std::to_string(rate)));
      // One star is enough, and it keeps the index below simple. A dark star must still give its
      // point, only with a dark colour, as the size check demands.
      show[0].fires.resize(1);
      // Half a flash period. Samples fall in the middle of each half, away from the switch: at
      // rate 8 the half is 0.0625 s, so k = 0 looks at 0.03125 s (lit) and k = 1 at 0.09375 s
      // (dark). Twice the rate in samples covers one second.
      const double half = 0.5 / rate;
      for (int k = 0; k < 2 * static_cast<int>(rate); ++k) {
        const auto points = points_at(show, cue + static_cast<float>((k + 0.5) * half));
        ASSERT_EQ(points.size(), 1u);
        const float light = points[0].color.r + points[0].color.g + points[0].color.b;
        if (k % 2 == 0)
          EXPECT_GT(light, 2.0f) << k;
        else
          EXPECT_LT(light, 0.05f) << k;
      }
    }
}

TEST(Palm, ATrunkRisesUnderTheShell) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    // Compiled here and not through show_of, because the test also needs the cue's launch time and
    // burst height from the script.
    const auto c = compile(single_cue("palm", cue, "caliber = " + std::to_string(caliber)));
    ASSERT_TRUE(c.ok);
    auto show = raised(c.show);
    const float launch = static_cast<float>(c.script.cues[0].launch_time);
    // Six tenths of the way from launch to burst, so the shell is still rising and these points
    // belong to the trunk, not to the arms.
    const auto points = points_at(show, launch + 0.6f * (cue - launch));
    ASSERT_GT(points.size(), 10u);
    float top = ground;
    for (const auto& p : points) top = std::max(top, p.position.z);
    EXPECT_GT(top - ground, 0.3 * c.script.cues[0].burst_height);
    for (const auto& p : points) {
      EXPECT_NEAR(p.position.x, 0.0f, 0.5f);
      EXPECT_NEAR(p.position.y, 0.0f, 0.5f);
      EXPECT_GE(p.position.z, ground);
    }
  }
}

TEST(MultiBreak, BurstsAtItsOffsets) {
  for (double caliber : aerial_calibres)
    for (double interval : {0.8, 1.2}) {
      SCOPED_TRACE(caliber);
      SCOPED_TRACE(interval);
      auto show = bodies(show_of("multi_break", caliber, "break_interval = " + std::to_string(interval)));
      const std::size_t first = points_at(show, cue + 0.01f).size();
      EXPECT_GT(first, 30u);
      // Breaks 1 and 2 follow the one at the cue: with an interval of 0.8 they come 0.8 s and 1.6
      // s after it.
      for (int k = 1; k < 3; ++k) {
        const float at = cue + static_cast<float>(k * interval);
        const auto before = points_at(show, at - 0.002f);
        const auto after = points_at(show, at + 0.002f);
        EXPECT_GT(after.size(), before.size() + 20) << k;
        // The new break starts from one point: where the inner shell was.
        std::size_t most = 0;
        // For each point drawn just before the break, count the points within 1.0 of it just
        // after. A break from one place gives some earlier point a crowd of more than 20, while
        // stars already spread out do not.
        for (const auto& q : before) {
          std::size_t near = 0;
          for (const auto& p : after) near += gap(p, q) < 1.0;
          most = std::max(most, near);
        }
        EXPECT_GT(most, 20u) << k;
      }
      // Nothing bursts between the offsets.
      const auto a = points_at(show, cue + static_cast<float>(0.3 * interval));
      const auto b = points_at(show, cue + static_cast<float>(0.7 * interval));
      EXPECT_EQ(a.size(), b.size());
    }
}

TEST(Salute, IsABriefWhiteFlash) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto show = show_of("salute", caliber);
    EXPECT_LT(lifetime(show), 0.5f);
    const auto points = points_at(show, cue + 0.03f);
    ASSERT_GT(points.size(), 50u);
    // The weakest of the three channels must be bright, which rules out any tinted flash.
    for (const auto& p : points) EXPECT_GT(std::min({p.color.r, p.color.g, p.color.b}), 0.9f);
  }
}

TEST(Kamuro, ADenserWillowThatOutlastsAPeony) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto kamuro = show_of("kamuro", caliber);
    // Sparks stay in here, so the lifetimes include the glowing trails and not just the stars.
    EXPECT_GE(lifetime(kamuro), 2.0f * lifetime(show_of("peony", caliber)));
    EXPECT_GT(kamuro[0].fires.size(), show_of("willow", caliber)[0].fires.size());
  }
}

// Trail sparks of a star that flash on and off: some lit, some dark at once.
void expect_glitter(const std::string& effect, double caliber) {
  auto show = show_of(effect, caliber);
  show[0].fires.resize(1);
  const auto points = points_at(show, cue + 1.5f);
  int lit = 0, dark = 0;
  // Point 0 is skipped as the star itself. Light is the sum of three channels, and sparks between
  // 0.01 and 0.3 count as neither lit nor dark.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const float light = points[i].color.r + points[i].color.g + points[i].color.b;
    lit += light > 0.3f;
    dark += light < 0.01f;
  }
  EXPECT_GE(lit, 3) << effect;
  EXPECT_GE(dark, 3) << effect;
}

TEST(TimeRainAndBrocade, TrailsGlitter) {
  for (double caliber : aerial_calibres)
    for (const char* effect : {"time_rain", "brocade", "kamuro"}) {
      SCOPED_TRACE(caliber);
      expect_glitter(effect, caliber);
    }
}

TEST(Brocade, DenserLongerTrailsThanAChrysanthemum) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto brocade = show_of("brocade", caliber);
    auto chrysanthemum = show_of("chrysanthemum", caliber);
    // Points per star, so a larger number of stars alone cannot win. The division is on whole
    // numbers and rounds down: brocade must lead by a full point per star.
    EXPECT_GT(points_at(brocade, cue + 1.5f).size() / brocade[0].fires.size(),
              points_at(chrysanthemum, cue + 1.5f).size() / chrysanthemum[0].fires.size());
  }
}

TEST(Spider, StarsFlyStraightAndFlat) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto show = bodies(show_of("spider", caliber));
    // Half a millisecond after the burst the stars have hardly left it, so any one point serves as
    // the centre.
    const auto burst = points_at(show, cue + 0.0005f)[0];
    const auto early = points_at(show, cue + 0.1f);
    const auto late = points_at(show, cue + 0.9f);
    ASSERT_EQ(early.size(), late.size());
    for (std::size_t i = 0; i < early.size(); ++i) {
      double a[3] = {early[i].position.x - burst.position.x, early[i].position.y - burst.position.y,
                     early[i].position.z - burst.position.z};
      double b[3] = {late[i].position.x - burst.position.x, late[i].position.y - burst.position.y,
                     late[i].position.z - burst.position.z};
      // Cosine of the angle between the star's directions from the burst at 0.1 s and 0.9 s. Index
      // i must mean the same star in both frames. A greater cosine is a smaller angle, so the path
      // may bend by less than 12 degrees.
      const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
                            std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) *
                                      (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
      EXPECT_GT(cosine, std::cos(12.0 * M_PI / 180.0));
    }
  }
}

TEST(Crackle, StarsEndInManyTinyShortFlashes) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto show = bodies(show_of("crackle", caliber));
    const std::size_t stars = show[0].fires.size();
    // For this effect the split setting is the moment the stars turn into flashes.
    const float end = static_cast<float>(hokuva::effect_default(*hokuva::find_effect("crackle"), "split"));
    const auto before = points_at(show, cue + end - 0.01f);
    const auto after = points_at(show, cue + end + 0.01f);
    ASSERT_EQ(before.size(), stars);
    EXPECT_GE(after.size(), 6 * stars);
    for (const auto& p : after) {
      EXPECT_LT(nearest(p, before), 1.0);
      EXPECT_LT(p.size, before[0].size);
    }
    EXPECT_TRUE(points_at(show, cue + end + 0.3f).empty());
  }
}

TEST(Fish, StarsTurnAsTheySwimWithoutJumps) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto show = bodies(show_of("fish", caliber, "stars = 1"));
    const std::size_t stars = show[0].fires.size();
    const float step = 0.05f;
    // Three samples 0.05 s apart, a, b and c, give two successive moves, and the angle between
    // them shows a turn. The window then slides on by one sample.
    std::vector<primitive_t> a = points_at(show, cue + 0.01f), b = points_at(show, cue + 0.01f + step);
    std::vector<int> turns(stars, 0);
    for (float t = cue + 0.01f + 2 * step; t < cue + 2.0f; t += step) {
      const auto c = points_at(show, t);
      ASSERT_EQ(c.size(), stars) << t;
      for (std::size_t i = 0; i < stars; ++i) {
        // Follow each fish by its nearest point: it never jumps.
        std::size_t j = 0, k = 0;
        for (std::size_t q = 1; q < stars; ++q) {
          if (gap(b[q], a[i]) < gap(b[j], a[i])) j = q;
          if (gap(c[q], b[j]) < gap(c[k], b[j])) k = q;
        }
        ASSERT_LT(gap(c[k], b[j]), 8.0);
        const double u[3] = {b[j].position.x - a[i].position.x, b[j].position.y - a[i].position.y,
                             b[j].position.z - a[i].position.z};
        const double v[3] = {c[k].position.x - b[j].position.x, c[k].position.y - b[j].position.y,
                             c[k].position.z - b[j].position.z};
        const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                              std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
                                        (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        // A turn is a change of direction of more than 12 degrees within one step. If a fish did
        // not move, the division gives NaN, the comparison is false and no turn is counted.
        turns[i] += cosine < std::cos(12.0 * M_PI / 180.0);
      }
      // Keep the fish in the order of a.
      std::vector<primitive_t> nb(stars), nc(stars);
      for (std::size_t i = 0; i < stars; ++i) {
        std::size_t j = 0;
        for (std::size_t q = 1; q < stars; ++q)
          if (gap(b[q], a[i]) < gap(b[j], a[i])) j = q;
        std::size_t k = 0;
        for (std::size_t q = 1; q < stars; ++q)
          if (gap(c[q], b[j]) < gap(c[k], b[j])) k = q;
        nb[i] = b[j];
        nc[i] = c[k];
      }
      a = nb;
      b = nc;
    }
    for (int n : turns) EXPECT_GE(n, 2);
  }
}

TEST(Candle, FiresItsShotsUpwardAtTheInterval) {
  for (double caliber : {20.0, 30.0, 75.0}) {
    SCOPED_TRACE(caliber);
    auto show = bodies(show_of("candle", caliber, "shots = 5\ninterval = 0.5"));
    for (int i = 0; i < 5; ++i) {
      const float at = cue + 0.5f * i;
      int low_before = 0, low_after = 0;
      for (const auto& p : points_at(show, at - 0.01f)) low_before += p.position.z < ground + 0.5f;
      // Just after a shot exactly one star is near the ground, and just before it none is, so the
      // earlier shots have climbed away and each shot is a single star.
      for (const auto& p : points_at(show, at + 0.02f)) {
        low_after += p.position.z < ground + 3.0f;
        EXPECT_NEAR(p.position.x, 0.0f, 0.5f);
      }
      EXPECT_EQ(low_before, 0) << i;
      EXPECT_EQ(low_after, 1) << i;
    }
    // The fifth shot leaves 2.0 s after the cue, so by 7.5 s it has had 5.5 s to burn out.
    EXPECT_TRUE(points_at(show, cue + 2.0f + 0.5f * 5 + 3.0f).empty());
  }
}

TEST(Cake, FiresARowStraightOrAsAFan) {
  for (double caliber : {20.0, 30.0, 100.0})
    for (double fan : {0.0, 30.0}) {
      SCOPED_TRACE(caliber);
      SCOPED_TRACE(fan);
      auto show = show_of("cake", caliber, "shots = 7\ninterval = 0.2\nfan = " + std::to_string(fan));
      EXPECT_GE(show.size(), 7u);
      // The seventh shot goes at 6 * 0.2 = 1.2 s, so by 1.5 s the whole row has fired.
      const auto points = points_at(show, cue + 1.5f);
      ASSERT_GT(points.size(), 7u);
      float lo = 1e9f, hi = -1e9f;
      for (const auto& p : points) lo = std::min(lo, p.position.x), hi = std::max(hi, p.position.x);
      if (fan == 0.0) {
        EXPECT_LT(hi - lo, 1.0f);
      } else {
        EXPECT_LT(lo, -2.0f);
        EXPECT_GT(hi, 2.0f);
      }
    }
}

TEST(Cake, FiresAnotherEffectFromItsTubes) {
  const auto c = compile(single_cue("cake", 30.0, "shots = 3\nshot_effect = \"peony\"\ncaliber = 50"));
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  ASSERT_EQ(c.show.size(), 3u);
  // The script sets no interval, so this pins the default of 0.25 s: launches at 30, 30.25 and
  // 30.5. The cue time is when the first tube fires, not when its shell bursts.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(c.show[i].launchtime, 30.0 + 0.25 * i, 1e-4);
  EXPECT_GT(c.show[0].fires.size(), 40u);
}

TEST(PistilPeony, AnInnerBallOfAnotherColour) {
  for (double caliber : aerial_calibres) {
    SCOPED_TRACE(caliber);
    auto show = bodies(show_of("pistil_peony", caliber, "pistil = \"white\"\ncolour = \"red\""));
    // Gravity moves every star alike: distances from the stars' centre.
    const auto points = points_at(show, cue + 1.0f);
    primitive_t burst{};
    for (const auto& p : points) {
      burst.position.x += p.position.x / points.size();
      burst.position.y += p.position.y / points.size();
      burst.position.z += p.position.z / points.size();
    }
    double inner = 0, outer = 1e9;
    int white = 0;
    for (const auto& p : points) {
      const double r = gap(p, burst);
      // Green tells the two colours apart, as white has it in full and red does not. inner ends as
      // the farthest white star and outer as the nearest other one: if that one is 20 from the
      // centre, all white stars must lie within 12.
      if (p.color.g > 0.9f) inner = std::max(inner, r), ++white;
      else outer = std::min(outer, r);
    }
    EXPECT_GT(white, 10);
    EXPECT_LT(inner, 0.6 * outer);
  }
}

}  // namespace
