// The show bounds, computed once per show: the default show, 20 default
// shells, and the mini exhibition, against one frame's evaluation.
#include <benchmark/benchmark.h>

#include <vector>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/sample.h"
#include "hokuva/show/show_bounds.h"

namespace {

// Times compute_show_bounds on shows prepared before the clock starts. raised() runs a builder
// count times on one vector and passes the result through raise_for_playing once, and
// BM_ShowBounds then measures that unchanged show on every pass.
std::vector<hokuva::firework_t> raised(void (*build)(std::vector<hokuva::firework_t>&), int count) {
  std::vector<hokuva::firework_t> show;
  for (int i = 0; i < count; ++i) build(show);
  hokuva::raise_for_playing(show);
  return show;
}

void BM_ShowBounds(benchmark::State& state, void (*build)(std::vector<hokuva::firework_t>&), int count) {
  const std::vector<hokuva::firework_t> show = raised(build, count);
  for (auto _ : state) {
    // Computed afresh each pass; DoNotOptimize keeps the unused result from being dropped.
    hokuva::show_bounds_t b = hokuva::compute_show_bounds(show);
    benchmark::DoNotOptimize(b);
  }
}

BENCHMARK_CAPTURE(BM_ShowBounds, susuki, hokuva::makesusuki, 1)->Unit(benchmark::kMillisecond);
// The same builder run 20 times, to show how the cost grows with the show.
BENCHMARK_CAPTURE(BM_ShowBounds, susuki_x20, hokuva::makesusuki, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBounds, miniexhibition, hokuva::makeminiexhibition, 1)->Unit(benchmark::kMillisecond);

}  // namespace
