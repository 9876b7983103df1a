// The night look's glow worked out on the CPU at 1280 x 800, on the
// default show's stars, in its two steps: the stars' light gathered, then
// spread into the levels. No display needed.
#include <benchmark/benchmark.h>

#include <vector>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/evaluate_motion.h"
#include "night_glow.h"
#include "hokuva/show/sample.h"
#include "libgr/projection.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/view_projection.h"

namespace {

// The points and the motion come from the same show at the same time, because add_stars walks both
// lists with the single count of the points.
struct glow_frame_t {
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  hokuva::frame_input_t frame;

  explicit glow_frame_t(float t) {
    std::vector<hokuva::firework_t> show;
    hokuva::makesusuki(show);
    hokuva::raise_for_playing(show);
    hokuva::evaluate_literal(show, t, points);
    hokuva::evaluate_motion(show, t, motion);
    frame.count = points.size();
    frame.model = hokuva::camera_t::specified().model_matrix();
    frame.projection = libgr::getPerspectiveMatrix(*hokuva::diagonal_projection(1280, 800));
    frame.width = 1280;
    frame.height = 800;
  }
};

// The reset is part of each timed round: without it the light of earlier rounds would still be
// there when the stars are added again. The show is evaluated before timing starts.
void glow_gather(benchmark::State& state, float t) {
  const glow_frame_t f(t);
  hokuva::night_glow_t glow;
  for (auto _ : state) {
    glow.reset(f.frame.width, f.frame.height);
    glow.add_stars(f.points.data(), f.motion.data(), f.points.size(), f.frame, {});
    benchmark::DoNotOptimize(glow.has_light());
  }
}

// The light is gathered once, outside the timed loop, so the figure covers the spreading alone;
// every round spreads from that one gathering.
void glow_spread(benchmark::State& state, float t) {
  const glow_frame_t f(t);
  hokuva::night_glow_t glow;
  glow.reset(f.frame.width, f.frame.height);
  glow.add_stars(f.points.data(), f.motion.data(), f.points.size(), f.frame, {});
  for (auto _ : state) benchmark::DoNotOptimize(glow.spread(f.frame.model, f.frame.projection).data());
}

}  // namespace

// Both steps run at the same two show times, so the gather and spread figures for one time can be
// added to give that frame's whole glow.
BENCHMARK_CAPTURE(glow_gather, default_show_3s, 3.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glow_gather, default_show_8s, 8.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glow_spread, default_show_3s, 3.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glow_spread, default_show_8s, 8.0f)->Unit(benchmark::kMillisecond);
