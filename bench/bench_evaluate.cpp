// One frame's evaluation of the default show and of 20 default shells, the
// fast evaluation beside the literal one at the same show times.
#include <benchmark/benchmark.h>

#include <vector>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/sample.h"

namespace {

std::vector<hokuva::firework_t> default_shells(int count) {
  std::vector<hokuva::firework_t> show;
  for (int i = 0; i < count; ++i) hokuva::makesusuki(show);
  hokuva::raise_for_playing(show);
  return show;
}

std::size_t layer_count(const std::vector<hokuva::firework_t>& show) {
  std::size_t layers = 0;
  for (const auto& f : show)
    for (const auto& g : f.fires) layers += g.powders.size();
  return layers;
}

// Consecutive frames never share a show time, so nothing carries over from
// one frame's evaluation to the next; the two times lie 0.1 ms apart.
float frame_time(float t, std::size_t frame) { return frame % 2 ? t + 1e-4f : t; }

template <class Evaluate>
void run(benchmark::State& state, std::vector<hokuva::firework_t>& show, float t, Evaluate evaluate) {
  std::vector<hokuva::primitive_t> out;
  out.reserve(layer_count(show));
  std::size_t frame = 0;
  for (auto _ : state) {
    evaluate(show, frame_time(t, frame++), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  evaluate(show, t, out);
  state.counters["points"] = static_cast<double>(out.size());
}

void fast(benchmark::State& state, int shells, float t) {
  hokuva::evaluator_t evaluator;
  std::vector<hokuva::firework_t> show = default_shells(shells);
  evaluator.reset(show);
  run(state, show, t, [&](auto& s, float time, auto& out) { evaluator.evaluate(s, time, out); });
}

void literal(benchmark::State& state, int shells, float t) {
  std::vector<hokuva::firework_t> show = default_shells(shells);
  run(state, show, t, [](auto& s, float time, auto& out) { hokuva::evaluate_literal(s, time, out); });
}

}  // namespace

BENCHMARK_CAPTURE(fast, default_show_0_5s, 1, 0.5f);
BENCHMARK_CAPTURE(literal, default_show_0_5s, 1, 0.5f);
BENCHMARK_CAPTURE(fast, default_show_3s, 1, 3.0f);
BENCHMARK_CAPTURE(literal, default_show_3s, 1, 3.0f);
BENCHMARK_CAPTURE(fast, default_show_8s, 1, 8.0f);
BENCHMARK_CAPTURE(literal, default_show_8s, 1, 8.0f);
BENCHMARK_CAPTURE(fast, default_show_11_5s, 1, 11.5f);
BENCHMARK_CAPTURE(literal, default_show_11_5s, 1, 11.5f);
BENCHMARK_CAPTURE(fast, twenty_default_shells_11_5s, 20, 11.5f);
BENCHMARK_CAPTURE(literal, twenty_default_shells_11_5s, 20, 11.5f);
