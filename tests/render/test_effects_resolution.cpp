// The viewer's choice of the glow's resolution, driven by frame costs from
// a model of a frame: a fixed part (the star cores, always at full
// resolution) and a part that shrinks with the square of the scale. A frame
// never comes sooner than the display's refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hokuva/render/effects_resolution.h"

namespace {

constexpr double budget = 1000.0 / 60.0;

struct frame_model_t {
  double fixed, scaled;
  double cost(float scale) const { return std::max(budget, fixed + scaled * scale * scale); }
};

// The scales chosen over n frames.
std::vector<float> play(hokuva::effects_resolution_t& chooser, const frame_model_t& model, int n) {
  std::vector<float> scales;
  for (int i = 0; i < n; ++i) {
    scales.push_back(chooser.scale());
    chooser.add_frame(model.cost(chooser.scale()));
  }
  return scales;
}

// The share of the last frames spent at each scale: the one it settles on.
float settled(const std::vector<float>& scales) {
  std::vector<float> tail(scales.end() - 600, scales.end());
  std::sort(tail.begin(), tail.end());
  return tail[tail.size() / 2];
}

TEST(EffectsResolution, SettlesOnTheFinestScaleThatHoldsTheFrameRate) {
  struct case_t {
    const char* name;
    frame_model_t model;
    float expected;
  };
  for (const case_t& k : {
           case_t{"cheap", {5.0, 8.0}, 1.0f},
           case_t{"just inside", {8.0, 8.5}, 1.0f},
           case_t{"needs three quarters", {6.0, 16.0}, 0.75f},
           case_t{"needs half", {10.0, 20.0}, 0.5f},
           case_t{"never enough", {30.0, 20.0}, 0.5f},
       }) {
    hokuva::effects_resolution_t chooser;
    const std::vector<float> scales = play(chooser, k.model, 6000);
    EXPECT_EQ(settled(scales), k.expected) << k.name;
    // Settled, it seldom tries a finer scale: at most a few frames in a hundred.
    const long off = std::count_if(scales.end() - 600, scales.end(), [&](float s) { return s != k.expected; });
    EXPECT_LE(off, 30) << k.name;
  }
}

TEST(EffectsResolution, OneSlowFrameChangesNothing) {
  hokuva::effects_resolution_t chooser;
  const frame_model_t cheap{5.0, 5.0};
  play(chooser, cheap, 100);
  chooser.add_frame(80.0);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(chooser.scale(), 1.0f) << i;
    chooser.add_frame(cheap.cost(chooser.scale()));
  }
}

TEST(EffectsResolution, AStillPictureIsDrawnAtFullResolution) {
  hokuva::effects_resolution_t chooser;
  play(chooser, {10.0, 20.0}, 600);
  ASSERT_LT(chooser.scale(), 1.0f);
  chooser.still();
  EXPECT_EQ(chooser.scale(), 1.0f);
  // Playing again, it comes down again from what the frames cost.
  const std::vector<float> scales = play(chooser, {10.0, 20.0}, 6000);
  EXPECT_EQ(settled(scales), 0.5f);
}

TEST(EffectsResolution, ItComesBackUpWhenTheFramesGetCheaper) {
  hokuva::effects_resolution_t chooser;
  play(chooser, {10.0, 20.0}, 600);
  ASSERT_EQ(chooser.scale(), 0.5f);
  const std::vector<float> scales = play(chooser, {4.0, 6.0}, 6000);
  EXPECT_EQ(settled(scales), 1.0f);
}

TEST(EffectsResolution, CostsThatAreNoTimeAreIgnored) {
  hokuva::effects_resolution_t chooser;
  for (double bad : {-1.0, 1.0 / 0.0, 0.0 / 0.0}) chooser.add_frame(bad);
  EXPECT_EQ(chooser.scale(), 1.0f);
}

}  // namespace
