// The viewer program under the test display, driven as a user drives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "hokuva/show/built_in_shows.h"
#include "viewer_process.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

// Xvfb runs without a window manager: the work area is the whole screen.
constexpr e2e::geometry work_area{0, 0, 1280, 1024};
constexpr e2e::geometry first_geometry{0, 0, 640, 480};
// 0.18 * 255 = 45.9, which rounds to 46; grey_corners compares exactly, with no tolerance.
constexpr std::uint8_t grey = 46;  // 0.18 of 255

class ViewerProgram : public ::testing::Test {
 protected:
  e2e::x_screen screen;

  void SetUp() override {
    ASSERT_TRUE(screen.ok()) << "no X display";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(HOKUVA_BIN_DIR) / "reverb.wav"));
  }

  // Returns 0 when no window appears within 15 s. A fatal ASSERT cannot be used in a function that
  // returns a value, so the failure is only recorded here and each caller must stop on 0 itself.
  unsigned long window_of(e2e::viewer_process& viewer) {
    const auto w = screen.find_window(viewer.pid(), 15s);
    if (!w) ADD_FAILURE() << "no window; stderr: " << viewer.err();
    return w.value_or(0);
  }
};

// Every test waits for what it looks for, so a slow start under load only
// delays it; the show clock starts at the end of the viewer's start-up.
bool grey_corners(const e2e::rgb_image& image) {
  // A smaller picture counts as not ready yet, which also keeps the fixed coordinates below inside
  // the image.
  if (image.width < 1280 || image.height < 1024) return false;
  for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 1023}, {1279, 1023}, {100, 500}})
    if (image.at(x, y)[0] != grey || image.at(x, y)[1] != grey || image.at(x, y)[2] != grey) return false;
  return true;
}

// The default show's burst: a few hundred small stars.
bool burst_visible(const e2e::rgb_image& image) { return image.count_bright() > 400; }

TEST_F(ViewerProgram, OpensGreyOverTheWorkAreaAndShowsTheBurst) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(screen.wait_geometry(w, work_area, 5s), work_area);

  const auto start = screen.wait_screenshot(grey_corners, 5s);
  ASSERT_TRUE(start.has_value()) << "the grey clear colour";
  // Whatever is already bright serves as the baseline for the burst. With 100 bright pixels here
  // the burst needs more than 500; with 0, the floor of 400 in burst_visible still holds.
  const std::size_t rising = start->count_bright();
  EXPECT_LT(rising, 200u) << "at most the rising shell before the burst";

  // The shell bursts 2 s after its launch.
  const auto burst = screen.wait_screenshot(burst_visible, 10s);
  ASSERT_TRUE(burst.has_value());
  EXPECT_GT(burst->count_bright(), 5 * rising);

  ASSERT_TRUE(e2e::send_keys(w, "Escape"));
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

// Normal frames forget where the stars were; with Shift held every pixel
// keeps the brightest value it has had.
TEST_F(ViewerProgram, ShiftHeldKeepsTrails) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  // Only the wait matters here: the pictures compared below must all show the window at its final
  // size.
  screen.wait_geometry(w, work_area, 5s);
  ASSERT_TRUE(screen.wait_screenshot(burst_visible, 10s).has_value());
  std::this_thread::sleep_for(500ms);

  // The unheld pair is the control: it shows that stars do move off their pixels within 700 ms,
  // without which finding no darker pixel under Shift would prove nothing.
  const e2e::rgb_image normal_a = screen.screenshot();
  std::this_thread::sleep_for(700ms);
  const e2e::rgb_image normal_b = screen.screenshot();

  ASSERT_TRUE(e2e::key_down(w, "shift"));
  // Gives the viewer time to draw with the key down before the first held picture; an earlier one
  // could still hold a normal frame, whose stars would then count as lost.
  std::this_thread::sleep_for(400ms);
  const e2e::rgb_image held_a = screen.screenshot();
  std::this_thread::sleep_for(700ms);
  const e2e::rgb_image held_b = screen.screenshot();
  ASSERT_TRUE(e2e::key_up(w, "shift"));
  std::this_thread::sleep_for(400ms);
  const e2e::rgb_image released = screen.screenshot();

  // Of the bright pixels of a, how many are darker in b.
  auto lost = [](const e2e::rgb_image& a, const e2e::rgb_image& b) {
    std::size_t bright = 0, darker = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
      // Brightness is the strongest channel, so a pure red star counts as much as a white one.
      if (std::max({a.rgb[i], a.rgb[i + 1], a.rgb[i + 2]}) < 128) continue;
      ++bright;
      // One channel dropping by a single step is enough: (200, 90, 40) turning into (200, 89, 40)
      // is darker. The index comes from a, so b must be at least as large.
      if (b.rgb[i] < a.rgb[i] || b.rgb[i + 1] < a.rgb[i + 1] || b.rgb[i + 2] < a.rgb[i + 2]) ++darker;
    }
    return std::pair{bright, darker};
  };
  const auto [normal_bright, normal_darker] = lost(normal_a, normal_b);
  // Guards the ratio below against passing or failing on a handful of pixels.
  ASSERT_GT(normal_bright, 200u);
  EXPECT_GT(normal_darker, normal_bright / 2);
  const auto [held_bright, held_darker] = lost(held_a, held_b);
  ASSERT_GT(held_bright, 200u);
  // No tolerance: one bright pixel that dims while Shift is held fails the test.
  EXPECT_EQ(held_darker, 0u);
  EXPECT_GT(held_b.count_bright(), held_a.count_bright());
  EXPECT_LT(released.count_bright(), held_b.count_bright() / 4) << "the normal picture returns";

  ASSERT_TRUE(e2e::send_keys(w, "q"));
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

TEST_F(ViewerProgram, FTogglesBetweenFirstGeometryAndWorkArea) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  // The window has to reach the work area before the first key, or the toggle would start from an
  // unknown size.
  ASSERT_EQ(screen.wait_geometry(w, work_area, 5s), work_area);
  ASSERT_TRUE(e2e::send_keys(w, "f"));
  EXPECT_EQ(screen.wait_geometry(w, first_geometry, 5s), first_geometry);
  ASSERT_TRUE(e2e::send_keys(w, "f"));
  EXPECT_EQ(screen.wait_geometry(w, work_area, 5s), work_area);
  ASSERT_TRUE(e2e::send_keys(w, "Escape"));
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

// Both offsets start at 0 and move by 1 a key: units go 1, 2, then back to 1, the factor goes 1,
// 0, -1, so neither stops at zero. Output is read after the exit, when all of it has been written.
TEST_F(ViewerProgram, KeypadKeysPrintThePolygonOffsets) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(e2e::send_keys(w, "KP_Add KP_Add KP_Multiply KP_Subtract KP_Divide KP_Divide"));
  ASSERT_TRUE(e2e::send_keys(w, "Escape"));
  EXPECT_EQ(viewer.wait_exit(5s), 1);
  EXPECT_EQ(viewer.out(),
            "polyoffsetunit: 1\npolyoffsetunit: 2\npolyoffsetfactor: 1\n"
            "polyoffsetunit: 1\npolyoffsetfactor: 0\npolyoffsetfactor: -1\n");
}

TEST_F(ViewerProgram, QuitKeysEndWithStatusOne) {
  // Each key ends its viewer, so each gets a new one.
  for (const char* key : {"Escape", "q"}) {
    e2e::viewer_process viewer;
    const unsigned long w = window_of(viewer);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(e2e::send_keys(w, "shift+q"));  // 'Q' does nothing
    // An empty result means the viewer was still running after 300 ms.
    EXPECT_FALSE(viewer.wait_exit(300ms).has_value()) << key;
    ASSERT_TRUE(e2e::send_keys(w, key));
    EXPECT_EQ(viewer.wait_exit(5s), 1) << key;
  }
}

// A close request ends with 0, where the quit keys end with 1, so a caller can tell the two apart.
TEST_F(ViewerProgram, ClosingTheWindowEndsWithStatusZero) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(screen.request_close(w));
  EXPECT_EQ(viewer.wait_exit(5s), 0);
  EXPECT_EQ(viewer.err(), "");
}

TEST_F(ViewerProgram, StartUpFailuresEndWithStatusOne) {
  struct failure {
    const char* name;
    e2e::run_options options;
    std::string message;
  };
  const failure failures[] = {
      {"missing show file", {{"no-such-show.txt"}, true, ""},
       "hokuva: no-such-show.txt: cannot be read: No such file or directory (nor is it a built-in show: " +
           hokuva::built_in_show_names() + ")\n"},
      {"missing sound file", {{}, false, ""}, "wave load failed.\n"},
      {"show file that never ends a line", {{"/dev/zero"}, true, ""},
       "hokuva: /dev/zero: is not a show file: reading stopped at line 1: the line is longer than 4096 bytes\n"},
  };
  // The viewer has to end by itself, since no key or close request is sent. The checks are
  // non-fatal, so one failing case does not hide the others.
  for (const failure& f : failures) {
    e2e::viewer_process viewer(f.options);
    EXPECT_EQ(viewer.wait_exit(10s), 1) << f.name;
    EXPECT_EQ(viewer.err(), f.message) << f.name;
  }
}

}  // namespace
