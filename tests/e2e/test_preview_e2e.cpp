// The viewer as a preview tool, driven with the real mouse and keys: the
// camera, framing the whole show, the overlay and its timeline, playback
// speed, and seeking without the sounds of the stretch skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "hokuva/show/show_physics.h"
#include "hokuva/render/camera.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "hokuva/show/show_bounds.h"
#include "libgr/projection.h"
#include "viewer_process.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

constexpr int screen_w = 1280, screen_h = 1024;
constexpr std::uint8_t grey = 46;

// Pixels brighter than the grey sky, and where they are.
struct lit_t {
  std::size_t count = 0;
  double cx = 0, cy = 0;  // centroid
  double spread = 0;      // root-mean-square distance from it
};

lit_t lit_pixels(const e2e::rgb_image& image, int threshold = grey + 20) {
  lit_t l;
  double sx = 0, sy = 0, sxx = 0, syy = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, y);
      if (std::max({p[0], p[1], p[2]}) < threshold) continue;
      ++l.count;
      sx += x;
      sy += y;
      sxx += double(x) * x;
      syy += double(y) * y;
    }
  if (l.count == 0) return l;
  l.cx = sx / l.count;
  l.cy = sy / l.count;
  l.spread = std::sqrt(std::max(0.0, sxx / l.count - l.cx * l.cx + syy / l.count - l.cy * l.cy));
  return l;
}

class PreviewProgram : public ::testing::Test {
 protected:
  e2e::x_screen screen;
  std::string folder = e2e::make_temp_folder();

  void SetUp() override { ASSERT_TRUE(screen.ok()) << "no X display"; }
  void TearDown() override { std::filesystem::remove_all(folder); }

  unsigned long window_of(e2e::viewer_process& viewer) {
    const auto w = screen.find_window(viewer.pid(), 15s);
    if (!w) ADD_FAILURE() << "no window; stderr: " << viewer.err();
    if (w) screen.wait_geometry(*w, {0, 0, screen_w, screen_h}, 5s);
    return w.value_or(0);
  }

  // The picture once it has stayed the same for most of a second: a paused
  // frame. A loaded machine may hold one frame on screen for a few hundred
  // milliseconds while input is still waiting to be handled.
  e2e::rgb_image settled() {
    using clock = std::chrono::steady_clock;
    e2e::rgb_image last = screen.screenshot();
    auto since = clock::now();
    for (const auto end = since + 15s; clock::now() < end;) {
      std::this_thread::sleep_for(100ms);
      e2e::rgb_image next = screen.screenshot();
      if (next.rgb != last.rgb) {
        last = std::move(next);
        since = clock::now();
      } else if (clock::now() - since >= 800ms) {
        return next;
      }
    }
    ADD_FAILURE() << "the picture never settled";
    return last;
  }

  // Once the viewer has handled every input event sent before this call:
  // keypad + and - print a line each as they are handled, in order with the
  // rest, and leave the picture as it was. A busy machine may draw a frame
  // of a drag half done and then hold it longer than settled() waits.
  void input_handled(e2e::viewer_process& viewer, unsigned long w) {
    const auto lines = [&] {
      const std::string out = viewer.out();
      return std::count(out.begin(), out.end(), '\n');
    };
    const auto before = lines();
    e2e::send_keys(w, "KP_Add KP_Subtract");
    for (int i = 0; i < 1500 && lines() < before + 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(lines(), before + 2) << "the viewer never handled the keys";
  }

  e2e::rgb_image settled_after_input(e2e::viewer_process& viewer, unsigned long w) {
    input_handled(viewer, w);
    return settled();
  }

  std::string write_show(const char* name, const std::vector<hokuva::firework_t>& show) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(hokuva::save(path.c_str(), show));
    return path;
  }
};

bool burst_visible(const e2e::rgb_image& image) { return image.count_bright() > 400; }

TEST_F(PreviewProgram, DragsMoveTheBurstScrollEnlargesItAndHomeGivesBackTheSpecifiedPicture) {
  // Paused just after the burst, its stars well inside the screen, so that
  // no drag below pushes them over an edge: from 2.25 s at an eighth of the
  // speed, the burst stays small for the seconds a busy machine may take
  // to open the window and handle the pause.
  e2e::viewer_process viewer({{"--start", "2.25", "--speed", "0.125"}, true, ""});
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  e2e::send_keys(w, "space");
  const e2e::rgb_image specified = settled_after_input(viewer, w);
  ASSERT_TRUE(burst_visible(specified));
  const lit_t before = lit_pixels(specified);
  ASSERT_GT(before.count, 400u);

  // The drags are laid out on a 1280 x 1024 screen and scaled to the one the
  // test runs on (a caller's display may be smaller), so that the pointer and
  // the burst stay inside the window.
  const int width = specified.width, height = specified.height;
  auto at_x = [&](int x) { return x * width / screen_w; };
  auto at_y = [&](int y) { return y * height / screen_h; };
  struct drag {
    const char* what;
    int button, dx, dy;
  };
  // A pan moves the scene with the pointer: a point at the target's depth
  // follows it exactly; the burst, a little farther, a little less.
  for (const drag& d : {drag{"right-drag right", 3, 200, 0}, drag{"middle-drag down", 2, 0, 150},
                        drag{"right-drag up and left", 3, -120, -60}}) {
    e2e::send_keys(w, "Home");
    ASSERT_EQ(settled_after_input(viewer, w).rgb, specified.rgb) << d.what << ": Home first";
    const int dx = at_x(d.dx), dy = at_y(d.dy);
    e2e::mouse_drag(w, d.button, at_x(600), at_y(500), at_x(600) + dx, at_y(500) + dy);
    const lit_t after = lit_pixels(settled_after_input(viewer, w));
    EXPECT_NEAR(after.cx - before.cx, dx, 0.25 * std::abs(dx) + 15) << d.what;
    EXPECT_NEAR(after.cy - before.cy, dy, 0.25 * std::abs(dy) + 15) << d.what;
  }

  // Left-drag orbits: the picture turns, the centre stays near the middle.
  e2e::send_keys(w, "Home");
  e2e::mouse_drag(w, 1, at_x(600), at_y(500), at_x(800), at_y(500));
  const e2e::rgb_image orbited = settled_after_input(viewer, w);
  EXPECT_NE(orbited.rgb, specified.rgb);

  e2e::send_keys(w, "Home");
  ASSERT_EQ(settled_after_input(viewer, w).rgb, specified.rgb);
  e2e::mouse_click(w, 4, width / 2, height / 2, 3);  // the wheel, away from the user
  const lit_t closer = lit_pixels(settled_after_input(viewer, w));
  EXPECT_GT(closer.spread, 1.2 * before.spread) << "three steps of a tenth each: about 1.37 times as large";

  e2e::send_keys(w, "Home");
  EXPECT_EQ(settled_after_input(viewer, w).rgb, specified.rgb) << "exactly the specified picture";
  e2e::send_keys(w, "Escape");
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

// Each second of the show, paused and stepped with Right: with the fixed
// camera the stars of the mini exhibition leave the screen for seconds;
// framed with V, something is lit at every second some star is still above
// the ground (the framing leaves out stars fallen below it).
TEST_F(PreviewProgram, VKeepsTheMiniExhibitionOnScreenAtEverySecond) {
  std::vector<hokuva::firework_t> show;
  hokuva::makeminiexhibition(show);
  const std::string path = write_show("mini.show", show);
  hokuva::raise_for_playing(show);
  const float end = hokuva::compute_show_bounds(show).end;
  ASSERT_GT(end, 20.0f);
  const float ground = hokuva::ground_height(show);
  const auto above_ground = [&](float t) {
    std::vector<hokuva::firework_t> copy = show;
    hokuva::evaluator_t evaluator;
    evaluator.reset(copy);
    std::vector<hokuva::primitive_t> points;
    evaluator.evaluate(copy, t, points);
    return std::any_of(points.begin(), points.end(), [&](const hokuva::primitive_t& p) { return p.position.z >= ground; });
  };

  std::size_t dark_seconds[2] = {0, 0}, seen_seconds = 0;
  for (const bool framed : {false, true}) {
    // At an eighth of the speed the pause lands within a few hundredths of
    // 0.5 s however long a busy machine takes to handle it, so each step's
    // picture is of the second the test reckons with.
    e2e::viewer_process viewer({{"--start", "0.5", "--speed", "0.125", path}, true, ""});
    const unsigned long w = window_of(viewer);
    ASSERT_NE(w, 0u);
    e2e::send_keys(w, framed ? "space v" : "space");
    settled_after_input(viewer, w);
    for (float t = 0.5f; t < end - 1.0f; t += 1.0f) {
      const lit_t lit = lit_pixels(settled_after_input(viewer, w));
      const bool in_the_air = above_ground(t);
      if (lit.count == 0 && (!framed || in_the_air)) ++dark_seconds[framed];
      if (framed && in_the_air) {
        ++seen_seconds;
        EXPECT_GT(lit.count, 0u) << "about " << t << " s";
      }
      e2e::send_keys(w, "Right");
    }
    e2e::send_keys(w, "Escape");
    EXPECT_EQ(viewer.wait_exit(5s), 1);
  }
  EXPECT_GT(dark_seconds[0], 5u) << "the fixed camera loses the show for a while";
  EXPECT_GT(seen_seconds, 5u);
  EXPECT_EQ(dark_seconds[1], 0u);
}

TEST_F(PreviewProgram, HShowsTheOverlayAndHidingItRestoresThePictureBitForBit) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(screen.wait_screenshot(burst_visible, 10s));
  e2e::send_keys(w, "space");
  const e2e::rgb_image plain = settled_after_input(viewer, w);

  e2e::send_keys(w, "h");
  const e2e::rgb_image shown = settled_after_input(viewer, w);
  auto changed_in = [&](int x0, int y0, int x1, int y1) {
    std::size_t n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!std::equal(plain.at(x, y), plain.at(x, y) + 3, shown.at(x, y))) ++n;
    return n;
  };
  EXPECT_GT(changed_in(0, 0, 200, 150), 500u) << "the status panel at the top left";
  EXPECT_GT(changed_in(0, screen_h - 48, screen_w, screen_h), 10000u) << "the timeline along the bottom";
  EXPECT_EQ(changed_in(300, 300, 900, 700), 0u) << "the show itself is untouched";

  e2e::send_keys(w, "h");
  EXPECT_EQ(settled_after_input(viewer, w).rgb, plain.rgb);
  e2e::send_keys(w, "Escape");
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

// Where the points of `hokuva-show frame` land through the fixed camera,
// and how many bright ones find a lit pixel there.
double points_found(const e2e::rgb_image& image, const std::string& frame_text) {
  const hokuva::camera_t camera = hokuva::camera_t::specified();
  const libgr::matrix3w_t model = camera.model_matrix();
  const libgr::matrix3w_t proj = libgr::getPerspectiveMatrix(*camera.projection(screen_w, screen_h));
  std::istringstream in(frame_text);
  double x, y, z, size, r, g, b, a;
  std::size_t bright = 0, found = 0;
  while (in >> x >> y >> z >> size >> r >> g >> b >> a) {
    if (std::max({r, g, b}) < 0.5) continue;
    double v[4], c[4];
    for (int j = 0; j < 4; ++j) v[j] = x * model.m[j] + y * model.m[4 + j] + z * model.m[8 + j] + model.m[12 + j];
    for (int j = 0; j < 4; ++j) c[j] = v[0] * proj.m[j] + v[1] * proj.m[4 + j] + v[2] * proj.m[8 + j] + proj.m[12 + j] * v[3];
    if (c[3] <= 0) continue;
    const int px = static_cast<int>(std::floor((c[0] / c[3] + 1) * 0.5 * screen_w));
    const int py = static_cast<int>(std::floor((1 - c[1] / c[3]) * 0.5 * screen_h));
    if (px < 2 || py < 2 || px >= screen_w - 2 || py >= screen_h - 50) continue;
    ++bright;
    bool hit = false;
    for (int dy = -2; dy <= 2 && !hit; ++dy)
      for (int dx = -2; dx <= 2 && !hit; ++dx) hit = std::max({image.at(px + dx, py + dy)[0], image.at(px + dx, py + dy)[1],
                                                                image.at(px + dx, py + dy)[2]}) >= 100;
    if (hit) ++found;
  }
  return bright ? static_cast<double>(found) / bright : 0.0;
}

TEST_F(PreviewProgram, AClickAtTheMiddleOfTheTimelineShowsTheShowsMiddleTime) {
  e2e::viewer_process viewer;
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  e2e::send_keys(w, "space h");
  settled_after_input(viewer, w);
  // The timeline spans the window's width less 8 pixels each side, 20 to 44
  // pixels above the bottom edge.
  e2e::mouse_click(w, 1, screen_w / 2, screen_h - 28);
  settled_after_input(viewer, w);
  e2e::send_keys(w, "h");
  const e2e::rgb_image middle = settled_after_input(viewer, w);

  const std::string show_tool = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";
  const double at_middle = points_found(middle, e2e::shell(show_tool + " frame susuki 6.125"));
  const double earlier = points_found(middle, e2e::shell(show_tool + " frame susuki 5.5"));
  EXPECT_GT(at_middle, 0.9) << "12.25 s long: the middle is 6.125 s";
  EXPECT_LT(earlier, 0.5) << "and another time does not match";

  // A drag along the timeline from a quarter to the middle ends at the same frame.
  e2e::send_keys(w, "h");
  e2e::mouse_drag(w, 1, screen_w / 2, screen_h - 28, screen_w / 4, screen_h - 28);
  settled_after_input(viewer, w);
  e2e::send_keys(w, "h");
  EXPECT_NE(settled_after_input(viewer, w).rgb, middle.rgb) << "a quarter of the way";
  e2e::send_keys(w, "h");
  e2e::mouse_drag(w, 1, screen_w / 4, screen_h - 28, screen_w / 2, screen_h - 28);
  settled_after_input(viewer, w);
  e2e::send_keys(w, "h");
  // The same show time as the click's, told by the stars it draws: the drag
  // seeks at every step, and under the sanitizers the frame it ended on once
  // differed from the click's picture byte for byte.
  const e2e::rgb_image dragged = settled_after_input(viewer, w);
  EXPECT_GT(points_found(dragged, e2e::shell(show_tool + " frame susuki 6.125")), 0.9);
  EXPECT_LT(points_found(dragged, e2e::shell(show_tool + " frame susuki 5.5")), 0.5);
  e2e::send_keys(w, "Escape");
  EXPECT_EQ(viewer.wait_exit(5s), 1);
}

// A shell with a 4 s flight: at four times the speed its burst comes 1 s
// after the launch, so that no slow frame of a loaded machine can step from
// before the launch to past the burst in one go (such a step sounds only
// the launch).
TEST_F(PreviewProgram, TwoDoublingsOfTheSpeedBringTheBurstFourTimesSooner) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, {1, 0, 0, 1});
  show[0].bursttime = 4.0f;
  e2e::run_options options;
  options.audio_capture = "capture.wav";
  options.args = {write_show("late.show", show)};
  e2e::viewer_process viewer(options);
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  // The launch, the burst at 4 s, and its sound dying away.
  std::this_thread::sleep_for(6500ms);
  // Then the show again from its start, four times as fast.
  e2e::send_keys(w, "bracketright bracketright Return");
  std::this_thread::sleep_for(3000ms);
  screen.request_close(w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();

  const std::vector<double> onsets = e2e::sound_onsets(e2e::read_capture(viewer.folder() + "/capture.wav"));
  std::string heard;
  for (double t : onsets) heard += " " + std::to_string(t);
  ASSERT_EQ(onsets.size(), 4u) << "two launches and two bursts; heard at" << heard;
  EXPECT_NEAR(onsets[1] - onsets[0], 4.0, 0.2) << "at normal speed";
  EXPECT_NEAR(onsets[3] - onsets[2], 1.0, 0.15) << "four times sooner";
}

TEST_F(PreviewProgram, SeekingPastABurstDoesNotPlayItAndTheNextLaunchStillPlays) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 25.0f, {1, 0, 0, 1});
  hokuva::makesimple(show, 25.0f, {0, 1, 0, 1});
  show[1].launchtime = 5.0f;  // bursts at 7
  e2e::run_options options;
  options.audio_capture = "capture.wav";
  // A quarter of the speed leaves time for the keys before the first burst.
  options.args = {"--speed", "0.25", write_show("two.show", show)};
  e2e::viewer_process viewer(options);
  const unsigned long w = window_of(viewer);
  ASSERT_NE(w, 0u);
  // Past the first burst (at 2 s) to about 3.3 s, then normal speed.
  e2e::send_keys(w, "Right Right Right bracketright bracketright");
  std::this_thread::sleep_for(5000ms);
  screen.request_close(w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();

  const std::vector<double> onsets = e2e::sound_onsets(e2e::read_capture(viewer.folder() + "/capture.wav"));
  ASSERT_EQ(onsets.size(), 3u) << "the first launch, then the second shell's launch and burst";
  EXPECT_GT(onsets[1] - onsets[0], 0.5) << "nothing at the seek";
  EXPECT_NEAR(onsets[2] - onsets[1], 2.0, 0.2);
}

TEST_F(PreviewProgram, TheTitleNamesTheShow) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesingle(show);
  const std::string path = write_show("named.show", show);
  for (const auto& [args, title] : {std::pair{std::vector<std::string>{}, std::string("hokuva - built-in show - classic look")},
                                    std::pair{std::vector<std::string>{path}, std::string("hokuva - named.show - classic look")}}) {
    e2e::viewer_process viewer({args, true, ""});
    const unsigned long w = window_of(viewer);
    ASSERT_NE(w, 0u);
    std::string seen;
    for (int i = 0; i < 50 && seen != title; ++i) {
      seen = e2e::shell("xdotool getwindowname " + std::to_string(w) + " 2>/dev/null");
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(seen, title);
    e2e::send_keys(w, "Escape");
    EXPECT_EQ(viewer.wait_exit(5s), 1);
  }
}

}  // namespace
