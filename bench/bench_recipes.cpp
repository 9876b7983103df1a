// Shows of real size played from their recipes: a script of 10,000 cues
// over an hour on 20 positions (bench/big_script.py) checked beside toml++
// parsing the same text, and its busiest second evaluated beside a memcpy
// of the points that second draws.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <toml++/toml.h>
#include <vector>

#include "hokuva/script/recipe_player.h"
#include "hokuva/show/point_looks.h"
#include "hokuva/script/script.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

const std::string& big_script(int cues) {
  static std::string texts[2];
  std::string& text = texts[cues == 10000];
  if (text.empty())
    text = run(std::string("python3 ") + HOKUVA_BENCH_SOURCE_DIR + "/bench/big_script.py " + HOKUVA_SHOW_PROGRAM +
               " " + std::to_string(cues));
  return text;
}

hokuva::compiled_script_t compiled(int cues) {
  hokuva::compiled_script_t script;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  hokuva::compile_script_text(big_script(cues), "big.show.toml", script, quiet);
  return script;
}

void BM_TomlParseBigScript(benchmark::State& state) {
  const std::string& text = big_script(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(toml::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TomlParseBigScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What `hokuva-show check` does: the whole compile, cues to recipes.
void BM_CheckBigScript(benchmark::State& state) {
  const std::string& text = big_script(static_cast<int>(state.range(0)));
  hokuva::compile_options_t quiet;
  quiet.report = false;
  for (auto _ : state) {
    hokuva::compiled_script_t script;
    benchmark::DoNotOptimize(hokuva::compile_script_text(text, "big.show.toml", script, quiet));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckBigScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The second of the show with the most points drawn, found a frame a
// second; its 60 frames played from the recipes, or copied.
struct busiest_t {
  float start = 0.0f;
  std::vector<std::vector<hokuva::primitive_t>> frames;
  std::size_t bytes = 0;
};

const busiest_t& busiest() {
  static busiest_t b = [] {
    busiest_t out;
    hokuva::recipe_player_t player(compiled(10000).shells);
    std::vector<hokuva::primitive_t> points;
    std::size_t most = 0;
    for (int s = 0; s < 3600; ++s) {
      player.evaluate(static_cast<float>(s), points);
      if (points.size() > most) {
        most = points.size();
        out.start = static_cast<float>(s);
      }
    }
    hokuva::recipe_player_t again(compiled(10000).shells);
    for (int f = 0; f < 60; ++f) {
      again.evaluate(out.start + f / 60.0f, points);
      out.frames.push_back(points);
      out.bytes += points.size() * sizeof(hokuva::primitive_t);
    }
    return out;
  }();
  return b;
}

void BM_BusiestSecondFromRecipes(benchmark::State& state) {
  const busiest_t& b = busiest();
  const hokuva::compiled_script_t script = compiled(10000);
  std::vector<hokuva::primitive_t> points;
  for (auto _ : state) {
    state.PauseTiming();
    // A player that has played up to the second before, as in a show.
    hokuva::recipe_player_t player(script.shells);
    // Arg: 1 for one thread, 0 for the player's own choice, more for that
    // many threads sharing every frame however small.
    if (state.range(0) == 1) player.set_threads(1);
    if (state.range(0) > 1) player.set_threads(static_cast<unsigned>(state.range(0)), 0);
    player.evaluate(b.start - 1.0f / 60.0f, points);
    state.ResumeTiming();
    for (int f = 0; f < 60; ++f) player.evaluate(b.start + f / 60.0f, points);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["start_s"] = b.start;
  state.counters["points_a_frame"] = static_cast<double>(b.bytes / sizeof(hokuva::primitive_t) / 60);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_BusiestSecondFromRecipes)->Arg(1)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The same frames with every shot already made: the closed-form evaluation
// alone. The player keeps the shots a step back leaves just ahead, so none
// is made again when the second starts over.
void BM_BusiestSecondEvaluationOnly(benchmark::State& state) {
  const busiest_t& b = busiest();
  hokuva::recipe_player_t player(compiled(10000).shells);
  // Arg: 1 for one thread, more for that many sharing every frame.
  player.set_threads(static_cast<unsigned>(state.range(0)), state.range(0) > 1 ? 0 : hokuva::recipe_player_t::parallel_points);
  std::vector<hokuva::primitive_t> points;
  for (int f = 0; f < 60; ++f) player.evaluate(b.start + f / 60.0f, points);
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) player.evaluate(b.start + f / 60.0f, points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_BusiestSecondEvaluationOnly)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_BusiestSecondMemcpy(benchmark::State& state) {
  const busiest_t& b = busiest();
  std::vector<hokuva::primitive_t> points;
  for (auto _ : state) {
    for (const auto& frame : b.frames) {
      points.resize(frame.size());
      std::memcpy(points.data(), frame.data(), frame.size() * sizeof(frame[0]));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_BusiestSecondMemcpy)->Unit(benchmark::kMillisecond);

// The player's whole output a frame: a look record and a motion beside each
// point, as the night look asks for them.
void BM_BusiestSecondMemcpyPointsLooksMotions(benchmark::State& state) {
  const busiest_t& b = busiest();
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::point_look_t> looks, looks_from;
  std::vector<hokuva::motion_t> motions, motions_from;
  for (auto _ : state) {
    for (const auto& frame : b.frames) {
      points.resize(frame.size());
      looks.resize(frame.size());
      looks_from.resize(frame.size());
      motions.resize(frame.size());
      motions_from.resize(frame.size());
      std::memcpy(points.data(), frame.data(), frame.size() * sizeof(frame[0]));
      std::memcpy(looks.data(), looks_from.data(), frame.size() * sizeof(looks[0]));
      std::memcpy(motions.data(), motions_from.data(), frame.size() * sizeof(motions[0]));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes * 2));
}
BENCHMARK(BM_BusiestSecondMemcpyPointsLooksMotions)->Unit(benchmark::kMillisecond);

}  // namespace
