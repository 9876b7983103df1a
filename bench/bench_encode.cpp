// Encoded video against its two anchors, measured side by side in the same
// rounds: the same render drawn only (nothing encoded), and the ffmpeg
// program alone encoding the very frames of that render, read raw from
// memory, with the same x264 settings and the same sound. Each round runs
// the three in a rotating order; the figures are medians over the rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "render.h"
#include "show_input.h"

namespace {

namespace fs = std::filesystem;

double seconds_of(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Args: look (0 classic, 1 night), jobs (0: the default for the output).
void BM_EncodedAgainstAnchors(benchmark::State& state) {
  const bool night = state.range(0) != 0;
  // Raw frames stay in memory, as ffmpeg's input should cost it nothing to read.
  const fs::path dir =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) / "hokuva-bench-encode";
  fs::remove_all(dir);
  fs::create_directories(dir);
  hokuva_render::options_t options;
  options.show = "susuki";
  options.look = night ? "night" : "classic";
  options.width = 1280;
  options.height = 720;
  options.fps = 30;
  options.to = 12.0;
  options.jobs = static_cast<int>(state.range(1));
  options.quiet = true;
  options.sound = (fs::path(HOKUVA_BENCH_BIN_DIR) / "reverb.wav").string();

  // The frames and sound ffmpeg gets: this render's own, made once.
  hokuva_render::options_t frames = options;
  frames.out = (dir / "f-%05d.png").string();
  hokuva_render::options_t encoded = options;
  encoded.out = (dir / "encoded.mp4").string();
  hokuva_render::options_t drawn = options;
  drawn.discard = true;
  const std::string q = "'" + dir.string() + "/";
  if (hokuva_render::run_render(frames) != 0 || hokuva_render::run_render(encoded) != 0 ||
      !shell("ffmpeg -v error -y -i " + q + "f-%05d.png' -pix_fmt rgba -f rawvideo " + q + "frames.rgba'") ||
      !shell("ffmpeg -v error -y -i " + q + "encoded.mp4' -vn -c:a pcm_f32le " + q + "sound.wav'") ||
      !shell("rm -f " + q + "'f-*.png")) {
    state.SkipWithError("cannot make the frames for ffmpeg");
    return;
  }
  const std::string ffmpeg =
      "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 1280x720 -r 30 -i " + q + "frames.rgba' -i " + q +
      "sound.wav' -sws_flags bilinear+accurate_rnd+bitexact -c:v libx264 -preset veryfast -crf 20 -g 60 "
      "-pix_fmt yuv420p -c:a aac -b:a 192k " + q + "ffmpeg.mp4'";

  hokuva_render::plan_t plan;
  std::vector<hokuva::firework_t> show;
  std::string reason;
  hokuva_render::load_show(options.show, show, reason);
  hokuva_render::make_plan(encoded, hokuva_render::output_kind_t::video, show, plan, reason);

  std::vector<double> t_encoded, t_drawn, t_ffmpeg;
  bool ok = true;
  long round = 0;
  for (auto _ : state) {
    const std::function<void()> runs[3] = {
        [&] { t_encoded.push_back(seconds_of([&] { return hokuva_render::run_render(encoded) == 0; }, ok)); },
        [&] { t_drawn.push_back(seconds_of([&] { return hokuva_render::run_render(drawn) == 0; }, ok)); },
        [&] { t_ffmpeg.push_back(seconds_of([&] { return shell(ffmpeg); }, ok)); },
    };
    for (int k = 0; k < 3; ++k) runs[(round + k) % 3]();
    ++round;
  }
  if (!ok) state.SkipWithError("a run failed");
  const double frames_n = static_cast<double>(plan.frames);
  state.counters["encoded_fps"] = frames_n / median(t_encoded);
  state.counters["drawn_fps"] = frames_n / median(t_drawn);
  state.counters["ffmpeg_fps"] = frames_n / median(t_ffmpeg);
  // Speed ratios: above 1 is faster than the anchor.
  state.counters["vs_ffmpeg"] = median(t_ffmpeg) / median(t_encoded);
  state.counters["vs_drawn"] = median(t_drawn) / median(t_encoded);
  state.SetLabel(std::string(night ? "night" : "classic") + " 1280x720p30 H.264+AAC, jobs " +
                 (options.jobs ? std::to_string(options.jobs) : std::string("default")));
  fs::remove_all(dir);
}
BENCHMARK(BM_EncodedAgainstAnchors)
    ->ArgNames({"night", "jobs"})
    ->Args({0, 0})
    ->Args({1, 0})
    // How many drawing processes suit an encoded render.
    ->ArgsProduct({{0, 1}, {2, 3, 4, 6}})
    ->Iterations(5)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
