// A show file named as the first argument, launching late, plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "viewer_process.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

// Counts pixels with red at 128 or more and green and blue both under 80, so white or grey ones
// never count: (200, 40, 40) does, (200, 200, 200) does not.
std::size_t red_pixels(const e2e::rgb_image& image) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3)
    if (image.rgb[i] >= 128 && image.rgb[i + 1] < 80 && image.rgb[i + 2] < 80) ++n;
  return n;
}

TEST(ViewerShowFile, AShellLaunchedTwoSecondsInPlays) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok());
  const std::string folder = e2e::make_temp_folder();
  const std::string path = folder + "/red.show";
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, {1.0f, 0.0f, 0.0f, 1.0f});
  show[0].launchtime = 2.0f;  // bursts at 4 s
  ASSERT_TRUE(hokuva::save(path.c_str(), show));

  e2e::viewer_process viewer({{path}, true, ""});
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  // The picture must be taken before the launch at 2 s of show time; a longer sleep here would let
  // the shell into it.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(screen.screenshot().count_bright(), 0u) << "nothing before the launch";
  // Polls until more than 500 red pixels show, so a slow machine only delays the result, up to 15
  // s.
  const auto burst = screen.wait_screenshot([](const e2e::rgb_image& i) { return red_pixels(i) > 500; }, 15s);
  EXPECT_TRUE(burst.has_value()) << "the red burst";
  ASSERT_TRUE(screen.request_close(*w));
  EXPECT_EQ(viewer.wait_exit(5s), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
