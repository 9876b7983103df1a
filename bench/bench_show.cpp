// Building the default show, and reading and writing it as a show file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"

namespace {

// Times makesusuki in memory, then save and load of the show it makes through files in the
// temporary directory. The load benchmark first writes the file it will read, so it depends on
// save as well. Each of the two uses a file name of its own and removes the file when its loop is
// done.
std::string scratchfile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("hokuva-bench-") + name)).string();
}

void BM_MakeDefaultShow(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<hokuva::firework_t> show;
    hokuva::makesusuki(show);
    benchmark::DoNotOptimize(show.data());
  }
}
BENCHMARK(BM_MakeDefaultShow)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultShow(benchmark::State& state) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesusuki(show);
  const std::string path = scratchfile("load.txt");
  if (!hokuva::save(path.c_str(), show)) {
    // Returns before the loop, so load is never timed on a file that could not be written.
    state.SkipWithError("cannot write the show file");
    return;
  }
  for (auto _ : state) {
    std::vector<hokuva::firework_t> loaded;
    if (!hokuva::load(path.c_str(), loaded)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.data());
  }
  // The size has to be read before the file is removed, as file_size throws for a missing file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadDefaultShow)->Unit(benchmark::kMillisecond);

void BM_SaveDefaultShow(benchmark::State& state) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesusuki(show);
  const std::string path = scratchfile("save.txt");
  // The show is built once above, so a pass holds the writing alone.
  for (auto _ : state) {
    if (!hokuva::save(path.c_str(), show)) state.SkipWithError("save failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveDefaultShow)->Unit(benchmark::kMillisecond);

}  // namespace
