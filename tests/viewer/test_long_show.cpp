// A long show with a driven clock: shells late in a three-hour show are
// played to, sought to and started at, at the slowest and fastest speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

// One shell at 2200 s, past what 32 bits of microseconds hold at speed 1,
// one at 10,000 s, and the show's end at three hours.
std::string long_show() {
  std::vector<hokuva::firework_t> show;
  for (float launch : {2200.0f, 10000.0f, 10790.0f}) {
    hokuva::makesimple(show, 25.0f, libgr::white);
    show.back().launchtime = launch;
  }
  const std::string path = Viewer::folder() + "/long.show";
  EXPECT_TRUE(hokuva::save(path.c_str(), show));
  return path;
}

struct late_case {
  float shell;  // the launch time of the shell looked at
  float speed;
};

std::string speed_text(float speed) {
  std::ostringstream text;
  text << speed;
  return text.str();
}

class LongShow : public Viewer, public ::testing::WithParamInterface<late_case> {
 protected:
  // A clock origin far from zero, so a start before it stays positive.
  void SetUp() override {
    Viewer::SetUp();
    s_tick = 1000000000ull;
  }
  // Half a second after the launch: the shell is climbing.
  float at() const { return GetParam().shell + 0.5f; }
  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    std::vector<std::string> all = {"--speed", speed_text(GetParam().speed)};
    all.insert(all.end(), more.begin(), more.end());
    all.push_back(long_show());
    return all;
  }
  // Clock milliseconds for show seconds at the case's speed.
  std::uint64_t clock_ms(double show_seconds) const {
    return static_cast<std::uint64_t>(std::llround(show_seconds * 1000.0 / GetParam().speed));
  }
};

// A float holds 10,000.5 s of microseconds to within 1 ms.
constexpr double tolerance = 2e-3;

TEST_P(LongShow, PlaysOnToTheLateShell) {
  open(args());
  ASSERT_EQ(view->m_clock.speed(), GetParam().speed);
  const std::uint64_t origin = s_tick;
  const hokuva::clock_value_t start = view->m_clock.start();
  // Steps through the silence before it: no restart on the way.
  for (double t = 100.0; t < at() - 1.0; t += 100.0) {
    s_tick = origin + clock_ms(t);
    view->idle();
    ASSERT_NEAR(showtime(), t, tolerance);
    ASSERT_EQ(view->m_clock.start(), start) << "at " << t;
  }
  const unsigned plays = sound.plays;
  s_tick = origin + clock_ms(at());
  view->idle();
  EXPECT_NEAR(showtime(), at(), tolerance);
  EXPECT_FALSE(view->m_player.m_frame.points().empty()) << "the shell is seen";
  EXPECT_EQ(sound.plays - plays, 1u) << "and its launch heard";
  EXPECT_EQ(view->m_clock.start(), start);
}

TEST_P(LongShow, SeeksToTheLateShell) {
  open(args());
  view->seek(at());
  EXPECT_NEAR(view->current_show_time(), at(), tolerance);
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
  advance(static_cast<std::int64_t>(clock_ms(0.5)));
  view->idle();
  EXPECT_NEAR(showtime(), at() + 0.5, tolerance) << "and plays on from it";
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
}

TEST_P(LongShow, StartsAtTheLateShell) {
  open(args({"--start", speed_text(at())}));
  EXPECT_NEAR(view->current_show_time(), at(), tolerance);
  view->idle();
  EXPECT_NEAR(showtime(), at(), tolerance);
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
}

TEST_P(LongShow, SpeedChangesAndArrowsKeepTheLateTime) {
  open(args({"--start", speed_text(at())}));
  view->keyboard(']', 0, 0);
  view->keyboard('[', 0, 0);
  EXPECT_NEAR(view->current_show_time(), at(), tolerance);
  view->specialkey(GLFW_KEY_RIGHT, 0, 0);
  EXPECT_NEAR(view->current_show_time(), at() + 1.0, tolerance);
  view->specialkey(GLFW_KEY_LEFT, 0, 0);
  EXPECT_NEAR(view->current_show_time(), at(), tolerance);
}

INSTANTIATE_TEST_SUITE_P(Late, LongShow,
                         ::testing::Values(late_case{2200.0f, 0.125f}, late_case{2200.0f, 4.0f},
                                           late_case{10000.0f, 0.125f}, late_case{10000.0f, 4.0f}),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param.shell)) +
                                  (info.param.speed < 1.0f ? "AnEighth" : "Four");
                         });

}  // namespace
