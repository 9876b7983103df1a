// The fast evaluation against the literal one: the same bytes, sounds and
// flags at many show times, for every built-in show and for odd shows.
#include <functional>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "hokuva/show/sample.h"
#include "test_evaluate_support.h"

namespace {

using evaluate_test::twin_t;
using hokuva::film_t;
using hokuva::fire_t;
using hokuva::firework_t;
using hokuva::powder_t;

// Show times forwards through a whole run, the moments where the rules
// switch, and jumps backwards as the arrow keys and restarts make them.
std::vector<float> show_times(float step) {
  std::vector<float> times;
  for (float t = -0.5f; t < 14.0f; t += step) times.push_back(t);
  for (float t : {0.0f, 2.0f, 2.0625f, 2.5f, 3.0f, 4.0f, 12.0f, 12.25f, 1.0f, 5.5f, 0.5f, -2.0f})
    times.push_back(t);
  return times;
}

struct built_in_t {
  const char* name;
  std::function<void(std::vector<firework_t>&)> build;
  float step;
};

class EvaluateFast : public testing::TestWithParam<built_in_t> {};

TEST_P(EvaluateFast, MatchesTheLiteralEvaluationBitForBit) {
  std::vector<firework_t> show;
  GetParam().build(show);
  twin_t twin(evaluate_test::raised(show));
  std::size_t points = 0;
  for (float t : show_times(GetParam().step)) {
    twin.step(t);
    points += twin.points().size();
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(points, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInShows, EvaluateFast,
    testing::Values(
        built_in_t{"susuki", hokuva::makesusuki, 0.0173f},
        built_in_t{"simple", [](auto& s) { hokuva::makesimple(s, 6.25f, {1, 0.5f, 0.25f, 1}); }, 0.0371f},
        built_in_t{"blink", hokuva::makeblink, 0.0113f},
        built_in_t{"single", hokuva::makesingle, 0.0371f},
        built_in_t{"random", hokuva::makerandom, 0.0371f},
        built_in_t{"miniexhibition", hokuva::makeminiexhibition, 0.0371f},
        built_in_t{"twenty_default_shells",
                   [](auto& s) {
                     for (int i = 0; i < 20; ++i) hokuva::makesusuki(s);
                   },
                   0.29f},
        built_in_t{"twenty_staggered_default_shells",
                   [](auto& s) {
                     for (int i = 0; i < 20; ++i) {
                       hokuva::makesusuki(s);
                       s.back().launchtime = 0.1f * static_cast<float>(i % 7);
                       s.back().velocity.x = static_cast<float>(i) - 10.0f;
                     }
                   },
                   0.31f}),
    [](const testing::TestParamInfo<built_in_t>& info) { return std::string(info.param.name); });

// Random layers of every kind: delays that do not add up exactly or are
// negative, as a show file may hold them, repeated
// and distinct layer lists, zero-length ramps, shell markers, shells that
// share a class at different times since their bursts.
std::vector<firework_t> odd_show(unsigned seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto colour = [&] { return libgr::color3a_t{uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1)}; };

  std::vector<std::vector<powder_t>> kinds;
  for (int k = 0; k < 6; ++k) {
    std::vector<powder_t> layers;
    const int count = 1 + pick(40);
    for (int i = 0; i < count; ++i) {
      powder_t p{};
      const int kind = pick(10);
      p.delay = kind == 0   ? 0.0f
                : kind < 3  ? uniform(0.0f, 1.5f)
                : kind == 3 ? -uniform(0.0f, 0.5f)
                            : 0.1f * static_cast<float>(1 + pick(3));
      p.size = uniform(1, 50);
      p.drag = uniform(0.8f, 1.0f);
      const int films = kind == 9 ? 0 : 1 + pick(3);
      for (int j = 0; j < films; ++j)
        p.films.push_back({pick(6) == 0 ? 0.0f : uniform(-0.5f, 2.0f), colour(), colour()});
      layers.push_back(p);
    }
    kinds.push_back(layers);
  }
  std::vector<firework_t> show;
  for (int s = 0; s < 6; ++s) {
    firework_t f{};
    f.launchtime = pick(3) == 0 ? 0.0f : uniform(-1.0f, 4.0f);
    f.position = {uniform(-5, 5), uniform(-5, 5), 1000};
    f.velocity = {uniform(-5, 5), uniform(-5, 5), uniform(10, 20)};
    f.bursttime = pick(4) == 0 ? 0.0f : uniform(0.5f, 2.5f);
    f.size = 250;
    f.drag = uniform(0.9f, 1.0f);
    f.color = colour();
    const int groups = pick(30);
    for (int g = 0; g < groups; ++g)
      f.fires.push_back({{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}, uniform(1, 30), kinds[pick(3) ? pick(2) : pick(6)]});
    show.push_back(f);
  }
  // A copy of a shell: the same layer lists again at the same times.
  show.push_back(show[1]);
  return show;
}

TEST(EvaluateFastOddShows, MatchesTheLiteralEvaluationBitForBit) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    twin_t twin(odd_show(seed));
    for (float t : show_times(0.0437f)) twin.step(t);
    ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed;
  }
}

TEST(EvaluateFastOddShows, ChangedShowTakesEffectAfterReset) {
  twin_t twin(odd_show(3));
  twin.step(3.0f);
  for (auto* show : {&twin.literal_show, &twin.fast_show}) {
    (*show)[0].fires.clear();
    (*show)[2].bursttime = 0.25f;
    hokuva::makesusuki(*show);
  }
  twin.evaluator.reset(twin.fast_show);
  for (float t : {2.5f, 3.0f, 7.0f}) twin.step(t);
}

}  // namespace
