// The viewer's sounds, captured by OpenAL Soft's wave-file backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "viewer_process.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

// Runs the viewer with its sound going to a file, closes it and looks for exactly two onsets in
// the recording.
TEST(ViewerSound, PlaysAtTheLaunchAndAtTheBurstTwoSecondsLater) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok());
  e2e::run_options options;
  options.audio_capture = "capture.wav";
  e2e::viewer_process viewer(options);
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  // The burst, and with it its sound, comes 2 s into the show.
  ASSERT_TRUE(screen.wait_screenshot([](const e2e::rgb_image& i) { return i.count_bright() > 400; }, 10s));
  // The picture shows the burst first; another second gets its sound into the capture.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(screen.request_close(*w));
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();

  // Read only after the viewer has exited, when the recording is finished.
  const e2e::capture c = e2e::read_capture(viewer.folder() + "/capture.wav");
  ASSERT_GT(c.rate, 0);
  ASSERT_GT(c.mono.size(), static_cast<std::size_t>(c.rate) * 3);
  const std::vector<double> onsets = e2e::sound_onsets(c);
  ASSERT_EQ(onsets.size(), 2u) << "the launch and the burst";
  EXPECT_LT(onsets[0], 1.0) << "the launch comes with the start of the show";
  // The difference between the onsets is measured, so a late start of the recording cancels out.
  EXPECT_NEAR(onsets[1] - onsets[0], 2.0, 0.2);
}

}  // namespace
