// Effect sounds as heard from the camera (--sound-model spatial): placed at
// their shell, fainter and later with distance, on the side they happen;
// the plain model keeps the sounds at the instants of their events.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "viewer_process.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

// The viewer's camera stands at (0, -100, 10) in show-file units (the viewer
// raises every launch point by 1000) and looks along +y with +z up.
constexpr float eye_y = -100.0f, eye_z = 10.0f;

// Shell A starts 1 m in front of the camera at 1 s (clear of the first,
// slower frames of a new window) and bursts at 2 s, 4.9 m lower; shell B is
// launched at 3 s and bursts at 5 s, exactly 343 m to the side (side -1:
// left, +1: right), having fallen 19.6 m in its 2 s of flight.
std::vector<hokuva::firework_t> two_shells(float side) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, {1, 1, 1, 1});
  hokuva::makesimple(show, 25.0f, {1, 1, 1, 1});
  auto still = [](hokuva::firework_t& f, float launch, float burst, libgr::position3_t at) {
    f.launchtime = launch;
    f.bursttime = burst;
    f.position = at;
    f.velocity = {0, 0, 0};
    f.drag = 1.0f;
  };
  still(show[0], 1.0f, 1.0f, {0, eye_y + 1, eye_z});
  still(show[1], 3.0f, 2.0f, {side * 343.0f, eye_y, eye_z + 0.5f * 9.8f * 4.0f});
  return show;
}

// An onset found on 10 ms windows, moved to the first sample that reaches a
// quarter of the loudest sample of the 40 ms around it.
double refined(const e2e::capture& c, double onset) {
  const std::size_t a = static_cast<std::size_t>(std::max(0.0, onset - 0.015) * c.rate);
  const std::size_t b = std::min(c.mono.size(), static_cast<std::size_t>((onset + 0.025) * c.rate));
  float peak = 0;
  for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(c.mono[i]));
  for (std::size_t i = a; i < b; ++i)
    if (std::fabs(c.mono[i]) >= peak / 4) return static_cast<double>(i) / c.rate;
  return onset;
}

class SoundModel : public ::testing::Test {
 protected:
  e2e::x_screen screen;
  std::string folder = e2e::make_temp_folder();

  void SetUp() override { ASSERT_TRUE(screen.ok()) << "no X display"; }
  void TearDown() override { std::filesystem::remove_all(folder); }

  struct heard_t {
    std::vector<double> onsets;
    e2e::capture left, right;
  };

  heard_t run(const std::vector<hokuva::firework_t>& show, const std::string& model) {
    heard_t h;
    const std::string path = folder + "/two.show";
    EXPECT_TRUE(hokuva::save(path.c_str(), show));
    e2e::run_options options;
    options.audio_capture = "capture.wav";
    // A sound starts at the mixer's next update: 128 frames (2.9 ms) apart
    // instead of the default 1024 (23 ms), so that onsets show 10 ms.
    options.audio_general = "period_size=128\n";
    options.args = {"--sound-model", model, path};
    e2e::viewer_process viewer(options);
    const auto w = screen.find_window(viewer.pid(), 15s);
    EXPECT_TRUE(w.has_value()) << viewer.err();
    if (!w) return h;
    std::this_thread::sleep_for(7000ms);
    screen.request_close(*w);
    EXPECT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
    const std::string capture = viewer.folder() + "/capture.wav";
    const e2e::capture mixed = e2e::read_capture(capture);
    for (const double o : e2e::sound_onsets(mixed)) h.onsets.push_back(refined(mixed, o));
    // sox, as a peer, splits the stereo capture.
    h.left = e2e::read_capture_channel(capture, 1);
    h.right = e2e::read_capture_channel(capture, 2);
    EXPECT_GT(h.left.rate, 0);
    return h;
  }
};

double rms(const e2e::capture& c, double from, double to) {
  const std::size_t a = static_cast<std::size_t>(std::max(0.0, from) * c.rate);
  const std::size_t b = std::min(c.mono.size(), static_cast<std::size_t>(to * c.rate));
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) sum += double(c.mono[i]) * c.mono[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

TEST_F(SoundModel, PlainKeepsTheSoundsAtTheirEvents) {
  const heard_t h = run(two_shells(+1), "plain");
  ASSERT_GE(h.onsets.size(), 4u) << ::testing::PrintToString(h.onsets);
  // Measured from shell A's burst, at 2 s; each sound starts at the first
  // frame past its event, as it always has (a frame is 17 ms at 60 Hz).
  const double burst_a = h.onsets[1];
  EXPECT_NEAR(h.onsets[0] - burst_a, -1.0, 0.04);
  EXPECT_NEAR(h.onsets[2] - burst_a, 1.0, 0.04);
  EXPECT_NEAR(h.onsets[3] - burst_a, 3.0, 0.04);
  // Heard at the listener: both ears alike.
  const double l = rms(h.left, h.onsets[3], h.onsets[3] + 0.3), r = rms(h.right, h.onsets[3], h.onsets[3] + 0.3);
  EXPECT_NEAR(l / r, 1.0, 0.35);
}

TEST_F(SoundModel, SpatialDelaysABurst343MetresAwayByOneSecondOnItsSide) {
  for (const float side : {+1.0f, -1.0f}) {
    const heard_t h = run(two_shells(side), "spatial");
    ASSERT_GE(h.onsets.size(), 4u) << side << ::testing::PrintToString(h.onsets);
    // Measured from shell A's burst, 5 m away: show time 2 s is heard
    // 14.6 ms after it was seen.
    const double at_2 = h.onsets[1] - std::hypot(1.0, 4.9) / 343.0;
    // The mixer starts a sound at its next update, 2.9 ms apart: each onset
    // is that late at most, on top of the capture's own jitter.
    EXPECT_NEAR(h.onsets[0] - at_2, -1.0 + 1.0 / 343.0, 0.015) << side;
    EXPECT_NEAR(h.onsets[2] - at_2, 1.0 + std::hypot(343.0, 19.6) / 343.0, 0.015) << side;
    EXPECT_NEAR(h.onsets[3] - at_2, 3.0 + 1.0, 0.01) << side << ": the burst 343 m away";
    const double l = rms(h.left, h.onsets[3], h.onsets[3] + 0.3), r = rms(h.right, h.onsets[3], h.onsets[3] + 0.3);
    if (side > 0)
      EXPECT_GT(r, 2 * l) << "on the right";
    else
      EXPECT_GT(l, 2 * r) << "on the left";
  }
}

}  // namespace
