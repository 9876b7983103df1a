// One frame of 1.76 M points (10000 shells of 176 stars, all in the air at
// once) evaluated on one thread and shared across 2, 4 and 8.
#include <benchmark/benchmark.h>

#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"

namespace {

std::vector<hokuva::firework_t>& big_frame_show() {
  static std::vector<hokuva::firework_t> show = [] {
    std::vector<hokuva::firework_t> one, all;
    hokuva::makesimple(one, 6.25f, libgr::white);
    for (int i = 0; i < 10000; ++i)
      for (hokuva::firework_t f : one) {
        f.position.x += static_cast<float>(i % 100);
        f.position.y += static_cast<float>(i / 100);
        f.position.z += 1000.0f;
        all.push_back(std::move(f));
      }
    return all;
  }();
  return show;
}

void BM_EvaluateBigFrame(benchmark::State& state) {
  std::vector<hokuva::firework_t>& show = big_frame_show();
  hokuva::evaluator_t evaluator;
  evaluator.set_threads(static_cast<unsigned>(state.range(0)));
  evaluator.reset(show);
  std::vector<hokuva::primitive_t> out;
  // As the viewer does: the first frame sizes the list and tells the
  // evaluator how big frames are.
  evaluator.evaluate(show, 8.0f, out);
  std::size_t frame = 0;
  for (auto _ : state) {
    // Never the same time twice in a row: nothing carries over.
    evaluator.evaluate(show, frame++ % 2 ? 8.0f + 1e-4f : 8.0f, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["points"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EvaluateBigFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
