// Effects that look like their names, measured on the points a player draws
// from their recipes: one row an effect, each with the character a designer
// buys it for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/recipe_player.h"
#include "script_fixture.h"

namespace {

using hokuva::primitive_t;
using script_test::compile;

constexpr double cue_time = 10.0;

struct played_t {
  hokuva::compiled_script_t script;
  std::unique_ptr<hokuva::recipe_player_t> player;
  std::vector<primitive_t> at(double t) {
    std::vector<primitive_t> out;
    player->evaluate(static_cast<float>(t), out);
    return out;
  }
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

// 3 s after the burst the lowest lit point hangs 0.4 burst diameters below it.
void hangs(played_t& p) {
  const auto points = p.at(p.cue().effect_time + 3.0);
  ASSERT_FALSE(points.empty());
  float lowest = 1e9f;
  for (const primitive_t& q : points)
    if (lit(q)) lowest = std::min(lowest, q.position.z);
  EXPECT_GE(p.burst().z - lowest, 0.4 * p.cue().burst_diameter)
      << "lowest " << lowest << ", burst " << p.burst().z << ", diameter " << p.cue().burst_diameter;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectLook,
    ::testing::Values(look_case_t{"willow", hangs}, look_case_t{"kamuro", hangs}),
    [](const ::testing::TestParamInfo<look_case_t>& info) { return std::string(info.param.effect); });

}  // namespace
