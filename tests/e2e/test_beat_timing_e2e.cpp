// A cue at a bar of the music, played by the viewer: the burst is heard on
// the bar's first beat, less nothing but the time its sound takes to reach
// the camera. The music clicks in the right ear only; the burst stands hard
// left of the script's camera, so the two are told apart by channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hokuva/script/script.h"
#include "hokuva/show/show_physics.h"
#include "viewer_process.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

#ifndef HOKUVA_SANITIZED
#define HOKUVA_SANITIZED 0
#endif

namespace {

// Clicks at 120 a minute from 0.25 s: bar 9 starts on the 33rd, at 16.25 s.
constexpr double first_beat = 0.25, period = 0.5;
constexpr double bar_nine = first_beat + 32 * period;

// Where a channel first reaches `level` in [from, to), after at least
// `quiet` seconds below it; -1 when it does not.
double rise_after_quiet(const e2e::capture& c, double from, double to, float level, double quiet) {
  const auto at = [&](double s) { return static_cast<std::size_t>(std::max(0.0, s) * c.rate); };
  std::size_t still = 0;
  const std::size_t needed = at(quiet);
  for (std::size_t i = at(from - quiet); i < std::min(c.mono.size(), at(to)); ++i) {
    if (std::fabs(c.mono[i]) >= level) {
      if (still >= needed && i >= at(from)) return static_cast<double>(i) / c.rate;
      still = 0;
    } else {
      ++still;
    }
  }
  return -1;
}

TEST(BeatTimingViewer, ACueAtBarNineIsHeardOnTheNinthBarsFirstBeat) {
#if HOKUVA_SANITIZED
  GTEST_SKIP() << "a sanitizer slows the viewer far past the 5 ms this measures";
#endif
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  const std::string folder = e2e::make_temp_folder();
  // 2 ms clicks, the first of every four louder, in the right channel only.
  const std::string clicks =
      "st(0,mod(t+" + std::to_string(period - first_beat) + "," + std::to_string(period) + "));" +
      "st(6,eq(mod(floor((t-" + std::to_string(first_beat) + ")/" + std::to_string(period) + "),4),0));" +
      "gte(t," + std::to_string(first_beat) + ")*lt(ld(0),0.002)*sin(2*PI*2000*ld(0))*if(ld(6),0.9,0.45)";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc='" + clicks +
                         "':s=48000:d=24\" -af \"pan=stereo|c0=0*c0|c1=c0\" " + folder + "/clicks.wav")
                            .c_str()),
            0);
  const std::string script = folder + "/bars.show.toml";
  // The beat given by hand; the analysis is measured on its own elsewhere.
  std::ofstream(script) << "[show]\nmusic = \"clicks.wav\"\n\n[music]\ntempo = 120\ndownbeat = 0.25\n\n"
                           "[site]\naudience = [[-40, -300], [40, -300]]\n"
                           "camera = { eye = [0, -300, 2], target = [0, 0, 2] }\n"
                           "[[site.position]]\nname = \"P\"\nat = [-150, -300]\n\n"
                           "[[cue]]\nat = \"bar 9.1\"\neffect = \"peony\"\nposition = \"P\"\n";
  hokuva::compiled_script_t compiled;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  ASSERT_TRUE(hokuva::compile_script_file(script, compiled, quiet));
  const std::vector<hokuva::firework_t> show = hokuva::make_show(compiled);
  ASSERT_EQ(show.size(), 1u);
  const hokuva::firework_t& shell = show[0];
  ASSERT_NEAR(shell.launchtime + shell.bursttime, bar_nine, 0.001) << "the compiled burst";
  ASSERT_LT(shell.launchtime, 12.0f) << "launched before the viewer starts";
  const libgr::position3_t burst = hokuva::burst_point(shell);
  const double travel = std::hypot(burst.x - 0.0, burst.y + 300.0, burst.z - 2.0) / hokuva::speed_of_sound;

  e2e::run_options options;
  options.audio_capture = "capture.wav";
  options.audio_general = "period_size=128\n";
  // In flight from the start: the launch is not heard, only the burst, and
  // that over four seconds in, long after the music has settled at its start.
  options.args = {"--sound-model", "spatial", "--start", "12", script};
  e2e::viewer_process viewer(options);
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  std::this_thread::sleep_for(7s);
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();

  const std::string capture = viewer.folder() + "/capture.wav";
  const e2e::capture left = e2e::read_capture_channel(capture, 1), right = e2e::read_capture_channel(capture, 2);
  ASSERT_GT(left.rate, 0);
  // The burst: the one sound of the left channel.
  const double bang = rise_after_quiet(left, 0, 1e9, 0.05f, 0.5);
  ASSERT_GT(bang, 0) << "no burst heard";
  // The click it should follow by the travel, searched 100 ms either side.
  const double click = rise_after_quiet(right, bang - travel - 0.1, bang - travel + 0.1, 0.2f, 0.3);
  ASSERT_GT(click, 0) << "no click near the burst at " << bang << " s";
  // A downbeat's click, the loud one: a burst a beat off would follow a soft one.
  float loudest = 0;
  for (std::size_t i = std::size_t(click * right.rate); i < std::size_t((click + 0.003) * right.rate); ++i)
    loudest = std::max(loudest, std::fabs(right.mono[i]));
  EXPECT_GT(loudest, 0.7f) << "the click at " << click << " s is not a bar's first";
  EXPECT_NEAR(bang - click, travel, 0.005) << "burst heard at " << bang << " s, its click at " << click << " s";
  RecordProperty("off_ms", std::to_string((bang - click - travel) * 1000));
  std::filesystem::remove_all(folder);
}

}  // namespace
