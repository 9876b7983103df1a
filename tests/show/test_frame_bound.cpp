// The frame bound against the evaluation itself over a fine sweep of show
// times: never exceeded, and for the built-in shows the true peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show/frame_bound.h"
#include "hokuva/show/sample.h"

namespace {

using hokuva::firework_t;

// The most points drawn at any of the swept times, checked against bound.
std::size_t sweep_peak(std::vector<firework_t> show, std::size_t bound, double from, double to, double step) {
  std::vector<hokuva::primitive_t> out;
  // The fast evaluation draws what the literal one draws, bit for bit.
  hokuva::evaluator_t evaluator;
  evaluator.reset(show);
  std::size_t peak = 0;
  std::vector<double> times;
  for (double t = from; t <= to; t += step) times.push_back(t);
  // The instants around every launch and burst, where points come and go.
  for (const firework_t& f : show) {
    for (double edge : {double(f.launchtime), double(f.launchtime) + f.bursttime}) {
      float t = static_cast<float>(edge);
      for (int i = 0; i < 4; ++i) t = std::nextafter(t, -INFINITY);
      for (int i = 0; i < 8; ++i, t = std::nextafter(t, INFINITY)) times.push_back(t);
    }
  }
  for (double t : times) {
    evaluator.evaluate(show, static_cast<float>(t), out);
    EXPECT_LE(out.size(), bound) << "at show time " << t;
    if (out.size() > bound) return peak;
    peak = std::max(peak, out.size());
  }
  return peak;
}

TEST(FrameBound, IsThePeakOfEveryBuiltInShow) {
  struct case_t {
    const char* name;
    void (*build)(std::vector<firework_t>&);
  };
  const case_t cases[] = {
      {"susuki", hokuva::makesusuki},
      {"simple", [](std::vector<firework_t>& s) { hokuva::makesimple(s, 6.25f, {1, 1, 1, 1}); }},
      {"blink", hokuva::makeblink},
      {"single", hokuva::makesingle},
      {"random", hokuva::makerandom},
      {"miniexhibition", hokuva::makeminiexhibition},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<firework_t> show;
    c.build(show);
    const std::size_t bound = hokuva::frame_bound(show);
    const std::size_t peak = sweep_peak(show, bound, -1.0, 30.0, 1.0 / 480);
    // Tight: within a point per shell and a per cent of the peak.
    EXPECT_LE(bound, peak + peak / 100 + show.size());
  }
}

TEST(FrameBound, TheDefaultShowDrawsAtMost1760Points) {
  std::vector<firework_t> show;
  hokuva::makesusuki(show);
  EXPECT_EQ(hokuva::frame_bound(show), 1760u);
}

// Random shows with trails, odd delays (negative, NaN, unequal), ramps of
// odd lengths, rampless body layers and overlapping shells.
TEST(FrameBound, IsNeverExceededByRandomShows) {
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto odd = [&](float typical) -> float {
    switch (rng() % 12) {
      case 0: return -uniform(0, typical);
      case 1: return NAN;
      case 2: return 0.0f;
      default: return uniform(0, typical);
    }
  };
  // Late shows too, where a float show time is coarse.
  const float bases[] = {0.0f, 0.0f, 1000.0f, 65536.0f, 100000.0f};
  for (int round = 0; round < 100; ++round) {
    const float base = bases[round % 5];
    std::vector<firework_t> show(1 + rng() % 4);
    for (firework_t& f : show) {
      f.launchtime = base + uniform(0, 4);
      f.bursttime = rng() % 8 == 0 ? -uniform(0, 1) : uniform(0, 3);
      f.drag = 0.9f;
      f.fires.resize(rng() % 5);
      for (hokuva::fire_t& g : f.fires) {
        g.speed = 5;
        g.direction = {0, 0, 1};
        const float trail_delay = uniform(0.01f, 0.3f);
        g.powders.resize(rng() % 12);
        for (std::size_t k = 0; k < g.powders.size(); ++k) {
          hokuva::powder_t& p = g.powders[k];
          p.delay = k == 0 ? 0.0f : rng() % 3 ? trail_delay : odd(0.5f);
          p.size = 1;
          p.drag = 0.9f;
          const int ramps = rng() % 10 == 0 ? 0 : 1 + rng() % 3;
          for (int r = 0; r < ramps; ++r) p.films.push_back({rng() % 10 == 0 ? odd(1) : uniform(0, 1.5f), {}, {}});
        }
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t bound = hokuva::frame_bound(show);
    sweep_peak(show, bound, base - 0.5, base + 14.0, 1.0 / 512);
    if (HasFailure()) return;
  }
}

TEST(FrameBound, ShellsWithoutStarsAndEmptyShows) {
  EXPECT_EQ(hokuva::frame_bound({}), 0u);
  std::vector<firework_t> show(3);
  for (std::size_t i = 0; i < show.size(); ++i) show[i].bursttime = 2;
  // Three rising points at once, nothing after their bursts.
  EXPECT_EQ(hokuva::frame_bound(show), 3u);
  show[1].launchtime = NAN;
  EXPECT_GE(hokuva::frame_bound(show), 3u);
}

}  // namespace
