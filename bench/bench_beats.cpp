// Beat analysis speed: the whole analysis (decoding, detection functions,
// tempo tracking, bars) of rendered test pieces, as seconds of one core per
// minute of music (the counter cpu_s_per_music_min; target: at most 1).
//
// Measured on a shared 15-processor machine (load average 14-20 from other
// work), Release build, one thread: pop (41.7 s of music) 0.58 s a minute,
// ritardando (55 s) 0.58 s a minute.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "hokuva/music/beat_analysis.h"

namespace {

const std::string pieces = std::string(HOKUVA_BENCH_BIN_DIR) + "/../beat_pieces";

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void analyse_piece(benchmark::State& state, const char* name) {
  // The pieces the tests render, rendered here when the tests have not run.
  const std::string make = "/usr/bin/python3 " + std::string(HOKUVA_BENCH_SOURCE_DIR) +
                           "/tests/music/pieces/make_pieces.py " + pieces + " " + name;
  if (std::system(make.c_str()) != 0) return state.SkipWithError("cannot render the piece");
  const std::string path = pieces + "/" + name + ".wav";
  double cpu = 0, music = 0;
  for (auto _ : state) {
    hokuva::beat_map_t map;
    hokuva::analysis_options_t options;
    options.find_metre = true;
    const double start = cpu_seconds();
    if (!hokuva::analyse_music(path, map, options)) return state.SkipWithError("analysis failed");
    cpu += cpu_seconds() - start;
    music += map.duration;
    benchmark::DoNotOptimize(map.beats.data());
  }
  state.counters["cpu_s_per_music_min"] = music > 0 ? cpu / (music / 60) : 0;
}

BENCHMARK_CAPTURE(analyse_piece, pop, "pop")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(analyse_piece, ritardando, "ritardando")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
