// Off-screen renders of the built-in show: frames per second drawn (and
// encoded) against the frame rate of the video, beside the show's length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "render.h"
#include "show_input.h"

namespace {

// Seconds of the state's renders with these options, each timed alone.
double timed_renders(benchmark::State& state, const hokuva_render::options_t& options) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (hokuva_render::run_render(options) != 0) state.SkipWithError("the render failed");
    // Summed over all iterations, so callers must divide the frames of all iterations by it, not
    // those of one render.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds;
}

// Args: look (0 classic, 1 night), height (720 or 1080), fps, encode (0 or 1).
void BM_RenderBuiltInShow(benchmark::State& state) {
  hokuva_render::options_t options;
  options.show = "susuki";
  options.look = state.range(0) ? "night" : "classic";
  options.height = static_cast<int>(state.range(1));
  // Multiplied before dividing to stay exact in integers: 720 * 16 / 9 is 1280 and 1080 gives
  // 1920, while 16 / 9 first would be 1.
  options.width = options.height * 16 / 9;
  options.fps = static_cast<int>(state.range(2));
  options.quiet = true;
  const bool encode = state.range(3) != 0;
  const std::string out = (std::filesystem::temp_directory_path() / "hokuva-bench-render.mp4").string();
  if (encode) {
    options.out = out;
  } else {
    options.discard = true;
  }
  std::vector<hokuva::firework_t> show;
  std::string reason;
  hokuva_render::load_show(options.show, show, reason);
  hokuva_render::plan_t plan;
  // run_render is handed only the options; the show and plan made here give the counters their
  // frame count, and are made before the clock starts.
  hokuva_render::make_plan(options, encode ? hokuva_render::output_kind_t::video : hokuva_render::output_kind_t::discard,
                           show, plan, reason);
  const double seconds = timed_renders(state, options);
  const double frames = static_cast<double>(plan.frames) * static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = frames / seconds;
  // Above 1 the show renders faster than it plays: 900 frames at 30 fps last 30 s, so a render of
  // 10 s gives 90 frames_per_s and 3 here.
  state.counters["x_real_time"] = frames / seconds / options.fps;
  state.counters["show_s"] = static_cast<double>(plan.frames) / options.fps;
  state.SetLabel(std::string(options.look + " ") +
                 std::to_string(options.width) + "x" + std::to_string(options.height) + "p" +
                 std::to_string(options.fps) + (encode ? " H.264+AAC" : " drawn only"));
  // Does nothing after a drawn-only run, which leaves no file at this path.
  std::filesystem::remove(out);
}
// One iteration, since each is a render of the whole show. Real time counts what the calling
// thread spends waiting, which its CPU time would miss.
BENCHMARK(BM_RenderBuiltInShow)
    ->ArgNames({"night", "height", "fps", "encode"})
    ->Args({0, 720, 30, 0})
    ->Args({0, 720, 30, 1})
    ->Args({1, 720, 30, 0})
    ->Args({1, 720, 30, 1})
    ->Args({1, 1080, 60, 0})
    ->Args({1, 1080, 60, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The example shows in the night look, drawn only (read back, kept
// nowhere) at 1280 x 720, 30 frames a second, by one drawing process.
// Arg: the example's index in example_shows.
const char* const example_shows[] = {"chase-and-fan", "five-positions", "single-position-demo"};

void BM_RenderExampleNight(benchmark::State& state) {
  hokuva_render::options_t options;
  // The benchmark's argument is used as an index unchecked, so the range registered below has to
  // stay within example_shows.
  const char* name = example_shows[state.range(0)];
  options.show = std::string(HOKUVA_BENCH_SOURCE_DIR) + "/examples/" + name + ".show.toml";
  options.look = "night";
  options.width = 1280;
  options.height = 720;
  options.fps = 30;
  options.jobs = 1;
  options.quiet = true;
  options.discard = true;
  std::vector<hokuva::firework_t> show;
  std::string reason;
  hokuva_render::plan_t plan;
  // The plan is made only once the show has loaded, and either failure leaves its message in
  // reason. Returning before the timing loop means no render is tried on a show that cannot be
  // planned.
  if (!hokuva_render::load_show(options.show, show, reason) ||
      !hokuva_render::make_plan(options, hokuva_render::output_kind_t::discard, show, plan, reason)) {
    state.SkipWithError(reason.c_str());
    return;
  }
  const double seconds = timed_renders(state, options);
  const double frames = static_cast<double>(plan.frames) * static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = frames / seconds;
  state.counters["show_s"] = static_cast<double>(plan.frames) / options.fps;
  state.SetLabel(name);
}
// DenseRange includes both ends, so 0 to 2 covers the three names; a name added to example_shows
// needs a higher end here.
BENCHMARK(BM_RenderExampleNight)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
