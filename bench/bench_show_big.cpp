// A 200 MB show file, made from the built-in shells: loading and saving it
// beside a plain read of the same bytes and strtof over the same numbers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show_reference/loadsave_reference.h"
#include "hokuva/show/sample.h"

namespace {

// Times loading and saving one large show beside anchors that do far less work on the same data.
// big_show() makes the show and its file once, and all the benchmarks here share them: the readers
// take the file, the savers write the show in memory to scratch files of their own. The shared
// file has to stay as built, because its recorded size sets both the buffers and the throughput.
// Every benchmark reports through set_bytes, so their bytes per second can be compared directly.
constexpr std::uintmax_t target_bytes = 200u << 20;

// The longer prefix keeps these files apart from those of the small show benchmarks, which also
// use a save.txt.
std::string scratchfile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("hokuva-bench-big-") + name)).string();
}

// Copies of the built-in shells, launched one after another, until the file
// holds about 200 MB.
struct big_show_t {
  std::vector<hokuva::firework_t> show;
  std::string path;
  std::uintmax_t bytes = 0;

  big_show_t() : path(scratchfile("show.txt")) {
    std::vector<hokuva::firework_t> shells;
    for (auto build : {hokuva::makesusuki, hokuva::makesingle, hokuva::makeblink, hokuva::makeminiexhibition}) {
      std::vector<hokuva::firework_t> s;
      build(s);
      shells.insert(shells.end(), s.begin(), s.end());
    }
    // One round of shells is saved first just to learn its size in the file; the full show is
    // later saved to the same path.
    hokuva::save(path.c_str(), shells);
    const std::uintmax_t one_round = std::filesystem::file_size(path);
    // Rounded up, so that the last part of the target is covered: with a round of 3,000,000 bytes,
    // 209,715,200 needs 69.9 rounds and gets 70.
    const std::size_t rounds = static_cast<std::size_t>((target_bytes + one_round - 1) / one_round);
    for (std::size_t r = 0; r < rounds; ++r)
      for (const hokuva::firework_t& f : shells) {
        show.push_back(f);
        // Round 0 keeps the built-in launch times and each later round starts 2 s after the one
        // before, so a shell in round 3 launches 6 s after its original.
        show.back().launchtime += static_cast<float>(r) * 2.0f;
      }
    hokuva::save(path.c_str(), show);
    // Measured, not worked out from the rounds, because the changed launch times can take a
    // different number of characters.
    bytes = std::filesystem::file_size(path);
  }
  // The only instance is the static in big_show(), so the file lasts until the program exits.
  ~big_show_t() { std::remove(path.c_str()); }
};

// Built on the first call and kept, since the library may run a benchmark function several times
// while it settles the iteration count. Callers fetch it before their timing loop, which keeps the
// building out of the figures.
big_show_t& big_show() {
  static big_show_t big;
  return big;
}

void set_bytes(benchmark::State& state, std::uintmax_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  // Decimal megabytes, so the target of 200 << 20 bytes shows as about 210.
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BigShowPlainRead(benchmark::State& state) {
  big_show_t& big = big_show();
  // One block of 1 MiB is reused for the whole file, so the figure holds no cost of memory for 200
  // MB.
  std::vector<char> block(1u << 20);
  for (auto _ : state) {
    const int fd = ::open(big.path.c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(got);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  set_bytes(state, big.bytes);
}
BENCHMARK(BM_BigShowPlainRead)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// strtof over every number of the file, counts and typed fields included,
// with the text already in memory and the numbers already found.
void BM_BigShowStrtofOverItsNumbers(benchmark::State& state) {
  big_show_t& big = big_show();
  std::string text(big.bytes, '\0');
  {
    std::FILE* f = std::fopen(big.path.c_str(), "rb");
    if (std::fread(text.data(), 1, text.size(), f) != text.size()) state.SkipWithError("short read");
    std::fclose(f);
  }
  // These point into text, which must not be changed or resized from here on.
  std::vector<const char*> numbers;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t open = text.find('(', at);
    // A line is either a bare number or a list in parentheses. The search for '(' can run on into
    // later lines, so one found past this line's end, or none at all, means a bare number.
    if (open < end) {
      numbers.push_back(text.data() + open + 1);
      // Each comma is followed by a space, hence the 2: in "(1.5, 2, 3)" the pointers land on 1, 2
      // and 3. A comma beyond the line's end stops the loop.
      for (std::size_t comma = text.find(',', open); comma < end; comma = text.find(',', comma + 1))
        numbers.push_back(text.data() + comma + 2);
    } else {
      numbers.push_back(text.data() + at);
    }
    at = end + 1;
  }
  for (auto _ : state) {
    float sum = 0;
    // No end is needed, as strtof stops by itself at the comma, parenthesis or newline after the
    // number.
    for (const char* n : numbers) sum += std::strtof(n, nullptr);
    benchmark::DoNotOptimize(sum);
  }
  set_bytes(state, big.bytes);
  state.counters["numbers"] = static_cast<double>(numbers.size());
}
BENCHMARK(BM_BigShowStrtofOverItsNumbers)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// from_chars over the same numbers: the anchor the loader is measured
// against, reading as little as a parser can.
void BM_BigShowFromCharsOverItsNumbers(benchmark::State& state) {
  big_show_t& big = big_show();
  std::string text(big.bytes, '\0');
  {
    std::FILE* f = std::fopen(big.path.c_str(), "rb");
    if (std::fread(text.data(), 1, text.size(), f) != text.size()) state.SkipWithError("short read");
    std::fclose(f);
  }
  // from_chars must be told where its input ends, so both ends are found before the timing starts.
  struct number_t {
    const char* begin;
    const char* end;
  };
  std::vector<number_t> numbers;
  const char* const base = text.data();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t open = text.find('(', at);
    if (open < end) {
      for (std::size_t from = open + 1;;) {
        // The number ends at the nearer of the next comma and the next parenthesis; a parenthesis
        // means it was the last of its line.
        const std::size_t stop = std::min(text.find(',', from), text.find(')', from));
        numbers.push_back({base + from, base + stop});
        if (text[stop] == ')') break;
        from = stop + 2;
      }
    } else {
      numbers.push_back({base + at, base + end - 1});
    }
    at = end + 1;
  }
  for (auto _ : state) {
    float sum = 0;
    for (const number_t& n : numbers) {
      // from_chars leaves value alone when it fails, so the zero makes such a number add nothing
      // to the sum.
      float value = 0;
      std::from_chars(n.begin, n.end, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  set_bytes(state, big.bytes);
  state.counters["numbers"] = static_cast<double>(numbers.size());
}
BENCHMARK(BM_BigShowFromCharsOverItsNumbers)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// dd copying the file's bytes to a new file and syncing it: the anchor the
// saver is measured against, writing as little as a program can.
void BM_BigShowDdFsync(benchmark::State& state) {
  big_show_t& big = big_show();
  const std::string path = scratchfile("dd.txt");
  // conv=fsync makes dd flush the file to the disk before it exits, so that wait is timed. The
  // single quotes keep a path with spaces in one piece.
  const std::string command = "dd if='" + big.path + "' of='" + path + "' bs=1M conv=fsync status=none";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("dd failed");
  set_bytes(state, big.bytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_BigShowDdFsync)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_BigShowLoad(benchmark::State& state) {
  big_show_t& big = big_show();
  for (auto _ : state) {
    // A new vector for each pass, so growing it and freeing it count as part of the load.
    std::vector<hokuva::firework_t> loaded;
    if (!hokuva::load(big.path.c_str(), loaded)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.data());
  }
  set_bytes(state, big.bytes);
}
BENCHMARK(BM_BigShowLoad)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

#ifdef HOKUVA_SHOW_PROGRAM
// hokuva-show stats over the file: loading it and the stats, in a process of
// its own, as a user runs it.
void BM_BigShowStatsCommand(benchmark::State& state) {
  big_show_t& big = big_show();
  // The output is dropped so that no terminal is timed; starting the shell and the program does
  // count.
  const std::string command = std::string("'") + HOKUVA_SHOW_PROGRAM + "' stats '" + big.path + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("stats failed");
  set_bytes(state, big.bytes);
}
BENCHMARK(BM_BigShowStatsCommand)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
#endif

// The line-by-line reader, once: it is the slow one being replaced.
void BM_BigShowLoadLineByLine(benchmark::State& state) {
  big_show_t& big = big_show();
  for (auto _ : state) {
    std::vector<hokuva::firework_t> loaded;
    if (!hokuva::load_reference(big.path.c_str(), loaded)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.data());
  }
  set_bytes(state, big.bytes);
}
// Exactly one pass, where the others repeat for at least two seconds.
BENCHMARK(BM_BigShowLoadLineByLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BigShowSave(benchmark::State& state) {
  big_show_t& big = big_show();
  // A path of its own, since saving over big.path would touch the file the other benchmarks read.
  const std::string path = scratchfile("save.txt");
  for (auto _ : state)
    if (!hokuva::save(path.c_str(), big.show)) state.SkipWithError("save failed");
  set_bytes(state, big.bytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_BigShowSave)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Saves the same shells as BM_BigShowSave and is charged the same byte count, so the two rates
// compare directly.
void BM_BigShowSaveLineByLine(benchmark::State& state) {
  big_show_t& big = big_show();
  const std::string path = scratchfile("save-reference.txt");
  for (auto _ : state)
    if (!hokuva::save_reference(path.c_str(), big.show)) state.SkipWithError("save failed");
  set_bytes(state, big.bytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_BigShowSaveLineByLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
