// The viewer's looks as a user meets them: the option, the L key, the title.
// (A look the option does not know is a command-line test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "viewer_process.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t grey = 46;  // the classic clear colour, 0.18 of 255

class LookProgram : public ::testing::Test {
 protected:
  e2e::x_screen screen;

  void SetUp() override {
    ASSERT_TRUE(screen.ok()) << "no X display";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(HOKUVA_BIN_DIR) / "reverb.wav"));
  }
  unsigned long window_of(e2e::viewer_process& viewer) {
    const auto w = screen.find_window(viewer.pid(), 15s);
    if (!w) ADD_FAILURE() << "no window; stderr: " << viewer.err();
    return w.value_or(0);
  }
  static std::string title(unsigned long window) {
    return e2e::shell("xdotool getwindowname " + std::to_string(window));
  }
  // The title once it reads `expected`, or the last one read when it does not
  // within the time: the viewer names its title after the window is mapped,
  // and the X server may take that after the first pictures.
  static std::string title_once(unsigned long window, const std::string& expected) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string now = title(window);
    while (now != expected && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      now = title(window);
    }
    return now;
  }
};

// The top corners of the covered work area: sky in either look.
int corner_level(const e2e::rgb_image& image, int channel_min) {
  int level = channel_min ? 255 : 0;
  for (auto [x, y] : {std::pair{2, 2}, {1277, 2}, {640, 2}}) {
    const std::uint8_t* p = image.at(x, y);
    const int v = channel_min ? std::min({p[0], p[1], p[2]}) : std::max({p[0], p[1], p[2]});
    level = channel_min ? std::min(level, v) : std::max(level, v);
  }
  return level;
}

bool classic_sky(const e2e::rgb_image& image) {
  return image.width >= 1280 && corner_level(image, 1) == grey && corner_level(image, 0) == grey;
}
bool night_sky(const e2e::rgb_image& image) { return image.width >= 1280 && corner_level(image, 0) <= 3; }

TEST_F(LookProgram, LTogglesBetweenTheClassicAndTheNightLook) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(screen.wait_screenshot(classic_sky, 10s).has_value());
  EXPECT_EQ(title_once(w, "hokuva - built-in show - classic look"), "hokuva - built-in show - classic look");
  for (int round = 0; round < 2; ++round) {
    e2e::send_keys(w, "l");
    EXPECT_TRUE(screen.wait_screenshot(night_sky, 5s).has_value()) << round;
    EXPECT_EQ(title_once(w, "hokuva - built-in show - night look"), "hokuva - built-in show - night look");
    e2e::send_keys(w, "l");
    EXPECT_TRUE(screen.wait_screenshot(classic_sky, 5s).has_value()) << round;
    EXPECT_EQ(title_once(w, "hokuva - built-in show - classic look"), "hokuva - built-in show - classic look");
  }
  e2e::send_keys(w, "Escape");
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

TEST_F(LookProgram, LookOptionStartsInTheNightLookAndShowsTheBurst) {
  e2e::run_options options;
  options.args = {"--look", "night"};
  e2e::viewer_process viewer(options);
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(screen.wait_screenshot(night_sky, 10s).has_value());
  EXPECT_EQ(title_once(w, "hokuva - built-in show - night look"), "hokuva - built-in show - night look");
  const auto burst = screen.wait_screenshot([](const e2e::rgb_image& i) { return i.count_bright() > 2000; }, 10s);
  EXPECT_TRUE(burst.has_value());
  e2e::send_keys(w, "q");
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

}  // namespace
