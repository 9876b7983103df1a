// The spatial model's voices: delay, loudness and side for sounds around a camera.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_model.h"

namespace {

struct heard_case_t {
  const char* name;
  libgr::position3_t at;
  double late;   // seconds after the sound is made
  float left;
  float right;
};

// Cases print as their names.
void PrintTo(const heard_case_t& c, std::ostream* os) { *os << c.name; }

class HeardFromTheCamera : public ::testing::TestWithParam<heard_case_t> {};

// The camera at the origin looks along +y; +x is its right.
TEST_P(HeardFromTheCamera, IsLateByDistanceQuieterBeyondAHundredUnitsAndOnItsSide) {
  const heard_case_t& c = GetParam();
  const hokuva_render::voice_t v = hokuva_render::heard_from(2.0, c.at, {0, 0, 0}, {0, 10, 0});
  EXPECT_NEAR(v.time, 2.0 + c.late, 1e-9);
  EXPECT_NEAR(v.left, c.left, 1e-6);
  EXPECT_NEAR(v.right, c.right, 1e-6);
}

const float s_half = static_cast<float>(std::sqrt(0.5));

INSTANTIATE_TEST_SUITE_P(
    Places, HeardFromTheCamera,
    ::testing::Values(heard_case_t{"AheadNearbyAtFullLoudnessInBothEars", {0, 50, 0}, 50 / 343.0, s_half, s_half},
                      heard_case_t{"Ahead343UnitsOneSecondLateAtAHundredOver343", {0, 343, 0}, 1.0,
                                   s_half * 100 / 343.0f, s_half * 100 / 343.0f},
                      heard_case_t{"StraightAboveInBothEars", {0, 0, 300}, 300 / 343.0, s_half / 3, s_half / 3},
                      heard_case_t{"OnTheLeftInTheLeftEarOnly", {-200, 0, 0}, 200 / 343.0, 0.5f, 0.0f},
                      heard_case_t{"OnTheRightInTheRightEarOnly", {200, 0, 0}, 200 / 343.0, 0.0f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
