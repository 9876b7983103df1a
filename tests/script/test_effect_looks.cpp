// Effects that look like their names, measured on the points a player draws
// from their recipes: one row an effect, each with the character a designer
// buys it for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/recipe_player.h"
#include "script_fixture.h"

namespace {

using hokuva::primitive_t;
using script_test::compile;

constexpr double cue_time = 10.0;

// One frame: its points, their motion and their looks.
struct frame_t {
  std::vector<primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  std::vector<hokuva::point_look_t> looks;
  std::vector<std::size_t> heads() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (looks[i].head > 0.5f) out.push_back(i);
    return out;
  }
  std::size_t trail_points() const { return points.size() - heads().size(); }
};

struct played_t {
  hokuva::compiled_script_t script;
  std::unique_ptr<hokuva::recipe_player_t> player;
  std::vector<primitive_t> at(double t) {
    std::vector<primitive_t> out;
    player->evaluate(static_cast<float>(t), out);
    return out;
  }
  frame_t frame(double t) {
    frame_t f;
    const float ft = static_cast<float>(t);
    player->evaluate(ft, f.points);
    player->motion(ft, f.motion);
    player->looks(ft, f.points.size(), f.looks);
    EXPECT_EQ(f.motion.size(), f.points.size());
    EXPECT_EQ(f.looks.size(), f.points.size());
    return f;
  }
  double burst_time() const { return cue().effect_time; }
  const hokuva::script_cue_t& cue() const { return script.cues.front(); }
  // The burst point as played (launch points raised).
  libgr::position3_t burst() const {
    libgr::position3_t b = cue().burst;
    b.z += hokuva::script_physics::launch_raise;
    return b;
  }
};

played_t play(const std::string& effect, const std::string& more = "") {
  auto c = compile(script_test::single_cue(effect, cue_time, more));
  EXPECT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  played_t p;
  p.script = c.script;
  p.player = std::make_unique<hokuva::recipe_player_t>(c.script.shells);
  return p;
}

bool lit(const primitive_t& p) { return p.color.r + p.color.g + p.color.b > 0.05f; }
std::size_t lit_count(const std::vector<primitive_t>& points) {
  return static_cast<std::size_t>(std::count_if(points.begin(), points.end(), lit));
}

struct look_case_t {
  const char* effect;
  std::function<void(played_t&)> check;
};

class EffectLook : public ::testing::TestWithParam<look_case_t> {};

TEST_P(EffectLook, LooksLikeItsName) {
  played_t p = play(GetParam().effect);
  GetParam().check(p);
}

double distance(const libgr::position3_t& a, const libgr::position3_t& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}
double length(const libgr::direction3_t& v) { return std::hypot(v.x, v.y, v.z); }
double degrees_between(const libgr::direction3_t& a, const libgr::direction3_t& b) {
  const double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (length(a) * length(b));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// A frame's trails as chains of trail points, each point's line reaching
// back (its velocity over its reach) to where the next begins.
struct trail_t {
  std::size_t first = 0, points = 0;
  double seconds = 0.0;  // of the star's path it covers
};
std::vector<trail_t> trails(const frame_t& f) {
  std::vector<trail_t> out;
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    if (f.looks[i].head > 0.5f) continue;
    const bool continues = !out.empty() && out.back().first + out.back().points == i && [&] {
      const std::size_t j = i - 1;
      const auto& v = f.motion[j].velocity;
      const float r = f.looks[j].reach;
      const libgr::position3_t end{f.points[j].position.x - v.x * r, f.points[j].position.y - v.y * r,
                                   f.points[j].position.z - v.z * r};
      return distance(end, f.points[i].position) < 1e-2;
    }();
    if (!continues) out.push_back({i, 0, 0.0});
    ++out.back().points;
    out.back().seconds += f.looks[i].reach;
  }
  return out;
}

// 3 s after the burst the lowest trail point hangs 0.4 burst diameters below
// it; each star's trail runs unbroken from the star back along its path.
void hangs(played_t& p) {
  const frame_t f = p.frame(p.burst_time() + 3.0);
  ASSERT_FALSE(f.points.empty());
  float lowest = 1e9f;
  for (std::size_t i = 0; i < f.points.size(); ++i)
    if (f.looks[i].head < 0.5f) lowest = std::min(lowest, f.points[i].position.z);
  EXPECT_GE(p.burst().z - lowest, 0.4 * p.cue().burst_diameter)
      << "lowest " << lowest << ", burst " << p.burst().z << ", diameter " << p.cue().burst_diameter;
  const std::vector<std::size_t> heads = f.heads();
  const std::vector<trail_t> chains = trails(f);
  EXPECT_EQ(chains.size(), heads.size()) << "one unbroken trail a star";
  for (const trail_t& c : chains) {
    const auto& start = f.points[c.first].position;
    EXPECT_TRUE(std::any_of(heads.begin(), heads.end(),
                            [&](std::size_t h) { return distance(f.points[h].position, start) < 1e-3; }))
        << "a trail starts at its star";
    EXPECT_GE(c.seconds, 2.9) << "the whole path since the burst still glows";
  }
}

// Lit stars before and after a moment.
std::size_t lit_heads(const frame_t& f) {
  std::size_t n = 0;
  for (std::size_t h : f.heads()) n += lit(f.points[h]);
  return n;
}

// Four times the lit stars just after the split, each four leaving the
// path their star flew at right angles to each other.
void splits_in_four(played_t& p) {
  const double split = hokuva::find_effect("crossette")->groups.front().split;
  const std::size_t before = lit_heads(p.frame(p.burst_time() + split - 0.05));
  const frame_t after = p.frame(p.burst_time() + split + 0.05);
  ASSERT_GT(before, 10u);
  EXPECT_EQ(lit_heads(after), 4 * before);
  const std::vector<std::size_t> heads = after.heads();
  ASSERT_EQ(heads.size() % 4, 0u);
  for (std::size_t q = 0; q < heads.size(); q += 4) {
    libgr::direction3_t mean{};
    for (int k = 0; k < 4; ++k) {
      const auto& v = after.motion[heads[q + k]].velocity;
      mean = {mean.x + v.x / 4, mean.y + v.y / 4, mean.z + v.z / 4};
    }
    const auto kick = [&](int k) {
      const auto& v = after.motion[heads[q + k]].velocity;
      return libgr::direction3_t{v.x - mean.x, v.y - mean.y, v.z - mean.z};
    };
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(degrees_between(kick(k), kick((k + 1) % 4)), 90.0, 10.0) << q;
  }
}

// A few arms of tailed stars, and a tail rising under the shell.
void palm(played_t& p) {
  const frame_t rising = p.frame(p.burst_time() - 0.5);
  EXPECT_GT(rising.trail_points(), 4u) << "a rising tail";
  const frame_t f = p.frame(p.burst_time() + 0.5);
  std::vector<libgr::direction3_t> arms;
  for (std::size_t h : f.heads()) {
    EXPECT_GT(f.looks[h].trail, 0.0f) << "every star has a tail";
    const libgr::direction3_t d{f.points[h].position.x - p.burst().x, f.points[h].position.y - p.burst().y,
                                f.points[h].position.z - p.burst().z};
    if (std::none_of(arms.begin(), arms.end(), [&](const auto& a) { return degrees_between(a, d) < 8.0; }))
      arms.push_back(d);
  }
  EXPECT_GE(arms.size(), 6u);
  EXPECT_LE(arms.size(), 12u);
}

// The trails behind the stars cover at least `least` and at most `most`
// seconds of their path once they have flown longer than that.
void trails_for(played_t& p, double least, double most, double after = 1.5) {
  const frame_t f = p.frame(p.burst_time() + after);
  const std::vector<trail_t> chains = trails(f);
  EXPECT_EQ(chains.size(), f.heads().size());
  for (const trail_t& c : chains) {
    EXPECT_GE(c.seconds, least - 1e-3);
    EXPECT_LE(c.seconds, most + 1e-3);
  }
  for (std::size_t h : f.heads()) {
    EXPECT_GE(f.looks[h].trail, least);
    EXPECT_LE(f.looks[h].trail, most);
  }
}
void chrysanthemum(played_t& p) { trails_for(p, 0.5, 1.0); }
void peony(played_t& p) {
  for (double s = 0.0; s < 3.0; s += 0.25) {
    const frame_t f = p.frame(p.burst_time() + s);
    EXPECT_EQ(f.trail_points(), 0u) << s;
    for (const auto& look : f.looks) EXPECT_EQ(look.trail, 0.0f);
  }
}

// After their first second every star moves within 15 degrees of the
// vertical, and soon falls.
void falls_like_a_horsetail(played_t& p) {
  for (double s = 1.0; s < 5.0; s += 0.5) {
    const frame_t f = p.frame(p.burst_time() + s);
    ASSERT_FALSE(f.heads().empty()) << s;
    for (std::size_t h : f.heads()) {
      const auto& v = f.motion[h].velocity;
      EXPECT_LE(std::min(degrees_between(v, {0.0f, 0.0f, -1.0f}), degrees_between(v, {0.0f, 0.0f, 1.0f})), 15.0) << s;
      if (s >= 2.0) EXPECT_LT(v.z, 0.0f) << s;
    }
  }
}

// Every star stays on one plane through the ring's centre.
void stays_planar(played_t& p) {
  for (double s : {0.3, 1.0, 2.0}) {
    const frame_t f = p.frame(p.burst_time() + s);
    const std::vector<std::size_t> heads = f.heads();
    ASSERT_GE(heads.size(), 8u);
    libgr::position3_t c{};
    for (std::size_t h : heads) {
      const auto& q = f.points[h].position;
      c = {c.x + q.x / heads.size(), c.y + q.y / heads.size(), c.z + q.z / heads.size()};
    }
    const auto offset = [&](std::size_t k) {
      const auto& q = f.points[heads[k]].position;
      return libgr::direction3_t{q.x - c.x, q.y - c.y, q.z - c.z};
    };
    // The plane of two stars a quarter of the ring apart.
    const auto a = offset(0), b = offset(heads.size() / 4);
    libgr::direction3_t n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double l = length(n), r = length(a);
    for (std::size_t k = 0; k < heads.size(); ++k) {
      const auto o = offset(k);
      EXPECT_LE(std::fabs(o.x * n.x + o.y * n.y + o.z * n.z) / l, 0.02 * r) << s;
    }
  }
}

// The lit stars go on and off together 8 to 15 times a second.
void strobes(played_t& p) {
  int changes = 0;
  bool was_lit = false;
  const int frames = 240;
  for (int i = 0; i < frames; ++i) {
    const frame_t f = p.frame(p.burst_time() + 0.5 + i / 240.0);
    const std::size_t lit_now = lit_heads(f), all = f.heads().size();
    ASSERT_GT(all, 10u);
    EXPECT_TRUE(lit_now == 0 || lit_now == all) << "together, not " << lit_now << " of " << all;
    const bool is_lit = lit_now > all / 2;
    changes += i > 0 && is_lit != was_lit;
    was_lit = is_lit;
  }
  const double rate = changes / 2.0;  // one second: two changes a flash
  EXPECT_GE(rate, 8.0);
  EXPECT_LE(rate, 15.0);
}

// Every star bursts into many that pop out within a fraction of a second.
void crackles(played_t& p) {
  const auto& g = hokuva::find_effect("crackle")->groups.front();
  const std::size_t before = lit_heads(p.frame(p.burst_time() + g.split - 0.05));
  EXPECT_EQ(lit_heads(p.frame(p.burst_time() + g.split + 0.03)), g.pieces * before);
  EXPECT_EQ(lit_heads(p.frame(p.burst_time() + g.split + g.piece_burn + g.piece_fade + 0.05)), 0u);
}

// Each star turns again and again as it swims.
void wiggles(played_t& p) {
  const auto& g = hokuva::find_effect("fish")->groups.front();
  std::vector<libgr::direction3_t> first;
  for (unsigned k = 0; k < g.splits; ++k) {
    const frame_t f = p.frame(p.burst_time() + g.split * (k + 0.5));
    std::vector<libgr::direction3_t> now;
    for (std::size_t h : f.heads()) now.push_back(f.motion[h].velocity);
    if (k == 0) {
      first = now;
      continue;
    }
    ASSERT_EQ(now.size(), first.size()) << "one star swims on from each";
    EXPECT_GE(degrees_between(now[0], first[0]), 10.0) << "turned by split " << k;
    first = now;
  }
}

// Each later break bursts stars of its own, the first still burning.
void breaks_again(played_t& p) {
  const hokuva::effect_def_t& e = *hokuva::find_effect("multi_break");
  std::size_t before = lit_heads(p.frame(p.burst_time() + 0.3));
  ASSERT_GT(before, 10u);
  for (unsigned k = 1; k < e.breaks.count; ++k) {
    const double at = p.burst_time() + e.breaks.interval * k;
    const std::size_t just_before = lit_heads(p.frame(at - 0.05)), after = lit_heads(p.frame(at + 0.05));
    EXPECT_GT(after, just_before + 10) << "break " << k;
    EXPECT_GE(just_before, before / 2) << "the earlier breaks still burn";
    before = after;
  }
}

// A glittering trail's points flash on their own: some bright, some dim,
// changing from frame to frame; a steady trail's do not.
void glitters(played_t& p) {
  const frame_t a = p.frame(p.burst_time() + 2.0), b = p.frame(p.burst_time() + 2.0 + 1.0 / 30.0);
  std::size_t bright = 0, dim = 0, changed = 0;
  for (std::size_t i = 0; i < a.points.size() && i < b.points.size(); ++i) {
    if (a.looks[i].head > 0.5f) continue;
    bright += a.looks[i].flicker == 1.0f;
    dim += a.looks[i].flicker < 1.0f;
    changed += a.looks[i].flicker != b.looks[i].flicker;
  }
  EXPECT_GT(bright, a.points.size() / 5);
  EXPECT_GT(dim, a.points.size() / 5);
  EXPECT_GT(changed, a.points.size() / 10);
  trails_for(p, 2.0, 3.5, 3.0);
}

// Every point of every effect goes out above the ground.
TEST(EffectLook, EveryEffectBurnsOutAboveTheGround) {
  for (const hokuva::effect_def_t& e : hokuva::effect_library()) {
    played_t p = play(e.name);
    const float ground = hokuva::script_physics::launch_raise;
    std::size_t seen = 0;
    for (double t = cue_time - 8.0; t < cue_time + 30.0; t += 0.1) {
      const frame_t f = p.frame(t);
      seen += f.points.size();
      // A ground effect starts on the ground (and its trail rises from
      // there); after that no star comes down to it.
      for (std::size_t i = 0; i < f.points.size(); ++i) {
        const bool star = f.looks[i].head > 0.5f && t > p.burst_time() + 0.5;
        ASSERT_GE(f.points[i].position.z, star ? ground + 1.0f : ground) << e.name << " at " << t;
      }
    }
    EXPECT_GT(seen, 0u) << e.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectLook,
    ::testing::Values(look_case_t{"willow", hangs}, look_case_t{"kamuro", hangs},
                      look_case_t{"crossette", splits_in_four}, look_case_t{"palm", palm},
                      look_case_t{"chrysanthemum", chrysanthemum}, look_case_t{"peony", peony},
                      look_case_t{"horsetail", falls_like_a_horsetail}, look_case_t{"ring", stays_planar},
                      look_case_t{"strobe", strobes}, look_case_t{"crackle", crackles},
                      look_case_t{"fish", wiggles}, look_case_t{"multi_break", breaks_again},
                      look_case_t{"brocade", glitters}),
    [](const ::testing::TestParamInfo<look_case_t>& info) { return std::string(info.param.effect); });

}  // namespace
