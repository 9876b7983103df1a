// One frame of each look drawn off screen at 1280 x 800: the night look
// beside the classic look on the same points, through the viewer's camera.
// Needs an X display (a hidden GLFW window gives the context).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "gl_extloader.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/render/effects_resolution.h"
#include "hokuva/render/look.h"
#include "hokuva/render/show_frame.h"
#include "night_pass.h"
#include "night_sky.h"
#include "hokuva/show/sample.h"
#include "libgr/projection.h"
#include "glfw_gl.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/view_projection.h"

namespace {

constexpr int frame_width = 1280;
constexpr int frame_height = 800;

// The context and the 8-bit target every case draws into, made once.
struct offscreen_t {
  GLFWwindow* window = nullptr;
  GLuint fbo = 0;
  GLuint texture = 0;

  offscreen_t() {
    hokuva::use_glfw_for_gl();
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(64, 64, "hokuva-bench", nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
    gl_extloader_init();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame_width, frame_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    glViewport(0, 0, frame_width, frame_height);
    glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
    glDisable(GL_DITHER);
  }
};

offscreen_t& offscreen() {
  static offscreen_t target;
  return target;
}

std::vector<hokuva::firework_t> default_shells(int count) {
  std::vector<hokuva::firework_t> show;
  for (int i = 0; i < count; ++i) hokuva::makesusuki(show);
  hokuva::raise_for_playing(show);
  return show;
}

void look_frame(benchmark::State& state, const char* kind, int shells, float t, bool with_bursts = true,
                bool water = false, bool adaptive = false, float effects_scale = 1.0f) {
  offscreen_t& target = offscreen();
  if (!target.window) {
    state.SkipWithError("no OpenGL context (is DISPLAY set?)");
    return;
  }
  std::vector<hokuva::firework_t> show = default_shells(shells);
  std::vector<hokuva::primitive_t> points;
  std::vector<hokuva::motion_t> motion;
  hokuva::evaluate_literal(show, t, points);
  hokuva::evaluate_motion(show, t, motion);

  const std::unique_ptr<hokuva::look_t> look = hokuva::make_look(kind);
  hokuva::site_settings_t site;
  site.water = water;
  look->set_site(site);
  look->init(points.size());
  hokuva::frame_input_t frame;
  frame.count = points.size();
  frame.model = hokuva::camera_t::specified().model_matrix();
  frame.projection = libgr::getPerspectiveMatrix(*hokuva::diagonal_projection(frame_width, frame_height));
  frame.width = frame_width;
  frame.height = frame_height;
  frame.dt = 1.0f / 60.0f;
  frame.target = target.fbo;
  frame.effects_scale = effects_scale;
  // The show's bursts, for the looks that light smoke and ground with them.
  const std::vector<hokuva::burst_t> bursts = hokuva::show_bursts(show);
  frame.time = t;
  frame.bursts = with_bursts ? &bursts : nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  // Mesa compiles each shader for its state at its first draw: a few
  // frames first, so that the timed ones draw as every later frame does.
  for (int i = 0; i < 3; ++i) {
    look->update(points.data(), motion.data(), points.size());
    look->render(frame);
  }
  glFinish();
  // Upload and draw, as the viewer does every frame; glFinish waits for the
  // rasteriser's threads.
  // With the viewer's adaptive resolution, each frame's cost (the time from
  // one frame's start to the next) chooses the next frame's glow scale.
  hokuva::effects_resolution_t chooser;
  auto last = std::chrono::steady_clock::now();
  double scales = 0.0;
  for (auto _ : state) {
    if (adaptive) frame.effects_scale = chooser.scale();
    scales += frame.effects_scale;
    look->update(points.data(), motion.data(), points.size());
    look->render(frame);
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    chooser.add_frame(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  if (adaptive) {
    // The scale chosen at the end and the mean over the timed frames.
    state.counters["scale"] = chooser.scale();
    state.counters["mean_scale"] = scales / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// What a pass that reads the one before costs however little it draws: a
// chain of passes, each a 64 x 64 target reading the other, each of which
// the rasteriser must finish before the next starts. The night look draws
// two such passes a frame (the stars, then the tone map); the classic look one.
void dependent_passes(benchmark::State& state) {
  offscreen_t& target = offscreen();
  if (!target.window) {
    state.SkipWithError("no OpenGL context (is DISPLAY set?)");
    return;
  }
  hokuva::fullscreen_pass_t pass;
  pass.init("tonemap.frag.glsl", hokuva::night_sky_t::s_library_file);
  hokuva::float_target_t targets[2];
  for (hokuva::float_target_t& t : targets) t.resize(64, 64);
  const int passes = static_cast<int>(state.range(0));
  const auto chain = [&] {
    for (int i = 0; i < passes; ++i) {
      targets[i % 2].bind();
      pass.use();
      glUniform1i(pass.uniform("Scene"), 0);
      glBindTexture(GL_TEXTURE_2D, targets[(i + 1) % 2].texture());
      pass.draw();
    }
    glFinish();
  };
  chain();
  for (auto _ : state) chain();
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, frame_width, frame_height);
}


}  // namespace

BENCHMARK(dependent_passes)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(look_frame, classic_default_show_3s, "classic", 1, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_default_show_3s, "night", 1, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, classic_default_show_8s, "classic", 1, 8.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_default_show_8s, "night", 1, 8.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, classic_twenty_shells_11_5s, "classic", 20, 11.5f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_11_5s, "night", 20, 11.5f)->Unit(benchmark::kMillisecond)->UseRealTime();
// Twenty shells at their busiest, 1 s after the burst, all of it on the
// picture: at 11.5 s most of their stars have fallen below it.
BENCHMARK_CAPTURE(look_frame, classic_twenty_shells_3s, "classic", 20, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_3s, "night", 20, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without the bursts: no flash, smoke or light on the ground.
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_stars_only, "night", 1, 3.0f, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_11_5s_stars_only, "night", 20, 11.5f, false)->Unit(benchmark::kMillisecond)->UseRealTime();
// Dense shows: a hundred and a thousand default shells at once, 176,000 and
// 1.76 million points, where drawing the points is most of the frame.
BENCHMARK_CAPTURE(look_frame, classic_hundred_shells_3s, "classic", 100, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_hundred_shells_3s, "night", 100, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, classic_thousand_shells_3s, "classic", 1000, 3.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
// With water in front of the site, mirroring the picture.
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_water, "night", 1, 3.0f, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_11_5s_water, "night", 20, 11.5f, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// As the viewer draws while playing: the glow's resolution chosen frame by
// frame to hold 60 frames a second (the counters give the scale chosen).
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_adaptive, "night", 1, 3.0f, true, false, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_3s_adaptive, "night", 20, 3.0f, true, false, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The same frames with the glow, bloom and smoke held at each of the
// reduced resolutions the viewer chooses among: what each level saves.
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_at_three_quarters, "night", 1, 3.0f, true, false, false, 0.75f)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_at_half, "night", 1, 3.0f, true, false, false, 0.5f)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_3s_at_three_quarters, "night", 20, 3.0f, true, false, false, 0.75f)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_twenty_shells_3s_at_half, "night", 20, 3.0f, true, false, false, 0.5f)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_water_at_half, "night", 1, 3.0f, true, true, false, 0.5f)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(look_frame, night_default_show_3s_water_adaptive, "night", 1, 3.0f, true, true, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
