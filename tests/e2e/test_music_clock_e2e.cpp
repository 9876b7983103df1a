// The soundtrack as the master clock: the show's own sounds and the music's
// clicks stay together through a pause, seeks both ways and Enter. The
// music clicks in the right ear only; the show's sounds come from 10 m to
// the left (--sound-model spatial), so the two are told apart by channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "viewer_process.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

#ifndef HOKUVA_SANITIZED
#define HOKUVA_SANITIZED 0
#endif

namespace {

constexpr int shells = 70;
// The show's sounds travel 10 m to the camera.
constexpr double travel = 10.0 / 343.0;

// Shell k is launched at k - 1 s and bursts at k s in the same place (its
// upward speed just outlasts gravity's second): at every whole second of
// show time a launch and a burst sound, 10 m to the camera's left.
std::vector<hokuva::firework_t> seconds_show() {
  std::vector<hokuva::firework_t> show;
  for (int k = 1; k <= shells; ++k) {
    hokuva::makesimple(show, 25.0f, {1, 1, 1, 1});
    hokuva::firework_t& f = show.back();
    f.launchtime = static_cast<float>(k - 1);
    f.bursttime = 1.0f;
    f.position = {-10.0f, -100.0f, 10.0f};
    f.velocity = {0, 0, 4.9f};
    f.drag = 1.0f;
  }
  return show;
}

// The first sample from `from` reaching a quarter of the loudest sample in
// [from, to); -1 when the stretch holds no rise.
double first_rise(const e2e::capture& c, double from, double to, float floor) {
  const std::size_t a = static_cast<std::size_t>(std::max(0.0, from) * c.rate);
  const std::size_t b = std::min(c.mono.size(), static_cast<std::size_t>(to * c.rate));
  float peak = 0;
  for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(c.mono[i]));
  if (peak < floor) return -1;
  for (std::size_t i = a; i < b; ++i)
    if (std::fabs(c.mono[i]) >= peak / 4) {
      // Loud from the first sample on: the tail of an earlier sound, no rise.
      if (i < a + c.rate / 500) return -1;
      return static_cast<double>(i) / c.rate;
    }
  return -1;
}

// Clicks of the right channel: a rise after at least 0.3 s of near silence.
std::vector<double> clicks(const e2e::capture& c) {
  std::vector<double> at;
  std::size_t quiet = 0;
  const std::size_t needed = static_cast<std::size_t>(0.3 * c.rate);
  for (std::size_t i = 0; i < c.mono.size(); ++i) {
    if (std::fabs(c.mono[i]) > 0.2f) {
      if (quiet >= needed) at.push_back(static_cast<double>(i) / c.rate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return at;
}

TEST(MusicClock, ClicksStayWithinTenMillisecondsOfTheShowThroughPauseSeeksAndEnter) {
#if HOKUVA_SANITIZED
  GTEST_SKIP() << "a sanitizer slows the viewer far past the 10 ms this measures";
#endif
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  const std::string folder = e2e::make_temp_folder();
  const std::string show = folder + "/seconds.show";
  ASSERT_TRUE(hokuva::save(show.c_str(), seconds_show()));
  // A 2 ms click at every whole second, in the right channel only, as FLAC.
  const std::string music = folder + "/clicks.flac";
  ASSERT_EQ(std::system(("sox -V1 -n -r 48000 -c 1 " + folder + "/click.wav synth 0.002 sine 2000 vol 0.9 pad 0 0.998 repeat " +
                         std::to_string(shells + 5) + " && sox -V1 " + folder + "/click.wav -c 2 " + music + " remix 0 1")
                            .c_str()),
            0);

  e2e::run_options options;
  options.audio_capture = "capture.wav";
  // The mixer's updates 2.9 ms apart (the default is 23 ms): the sounds
  // start, and the position moves, in finer steps.
  options.audio_general = "period_size=128\n";
  options.args = {"--music", music, "--sound-model", "spatial", show};
  const auto started = std::chrono::steady_clock::now();
  e2e::viewer_process viewer(options);
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  // When each key went, in seconds since the viewer was started: the
  // capture starts a little after that, never before.
  std::vector<double> keys_at;
  const auto send = [&](const char* keys) {
    keys_at.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    e2e::send_keys(*w, keys);
  };
  std::this_thread::sleep_for(8s);
  send("space");  // pause
  std::this_thread::sleep_for(3s);
  send("space");
  std::this_thread::sleep_for(10s);
  send("Right Right Right Right Right");  // 5 s forward
  std::this_thread::sleep_for(10s);
  send("Left Left Left");  // 3 s back
  std::this_thread::sleep_for(10s);
  send("Return");  // from the start
  std::this_thread::sleep_for(19s);
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
  EXPECT_EQ(viewer.err(), "");

  const std::string capture = viewer.folder() + "/capture.wav";
  const e2e::capture left = e2e::read_capture_channel(capture, 1), right = e2e::read_capture_channel(capture, 2);
  ASSERT_GT(left.rate, 0);
  const std::vector<double> heard = clicks(right);
  ASSERT_GE(heard.size(), 50u) << "about 57 seconds of music";
  double worst = 0;
  std::size_t matched = 0;
  // The last seconds hold the close of the window, not the show.
  const double closing = static_cast<double>(left.mono.size()) / left.rate - 2.0;
  // Clicks come a second apart while the music plays on; a gap of another
  // length is a seek. The music then settles at its new place (the show clock
  // waits for it), so the first two seconds after a seek are held only to the
  // search window: how long the settling takes depends on the machine. A seek
  // whose music settles at once leaves no gap, so the seconds after each key
  // are held to the window as well (the capture lags the keys' clock by at
  // most the viewer's start).
  const auto just_after_a_key = [&](double c) {
    return std::any_of(keys_at.begin(), keys_at.end(), [&](double k) { return c >= k - 1.5 && c <= k + 2.5; });
  };
  int settling = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const double c = heard[i];
    if (c > closing) break;
    if (i > 0 && std::fabs(c - heard[i - 1] - 1.0) > 0.05) settling = 2;
    const bool after_seek = settling > 0 || just_after_a_key(c);
    if (settling > 0) --settling;
    // The show's sound of the same second, 29 ms of travel later.
    const double s = first_rise(left, c + travel - 0.05, c + travel + 0.05, 0.02f);
    if (s < 0) continue;  // a click right after a seek, whose second's sound was skipped
    ++matched;
    if (after_seek) continue;
    worst = std::max(worst, std::fabs(s - (c + travel)));
    EXPECT_NEAR(s, c + travel, 0.010) << "click at " << c << " s of the capture";
  }
  EXPECT_GE(matched, heard.size() - 6) << "every click but those at the seeks and the close has its show sound";
  RecordProperty("worst_ms", std::to_string(worst * 1000));
  std::filesystem::remove_all(folder);
}

TEST(MusicClock, AnOffsetStartsTheSoundtrackLaterInTheShow) {
#if HOKUVA_SANITIZED
  GTEST_SKIP() << "a sanitizer slows the viewer far past the 10 ms this measures";
#endif
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  const std::string folder = e2e::make_temp_folder();
  const std::string show = folder + "/seconds.show";
  ASSERT_TRUE(hokuva::save(show.c_str(), seconds_show()));
  const std::string music = folder + "/clicks.flac";
  ASSERT_EQ(std::system(("sox -V1 -n -r 48000 -c 1 " + folder + "/click.wav synth 0.002 sine 2000 vol 0.9 pad 0 0.998 repeat 20 && sox -V1 " +
                         folder + "/click.wav -c 2 " + music + " remix 0 1")
                            .c_str()),
            0);
  e2e::run_options options;
  options.audio_capture = "capture.wav";
  options.audio_general = "period_size=128\n";
  // Track time 0 at show time 0.5 s: every click half a second after a show sound.
  options.args = {"--music", music, "--music-offset", "0.5", "--sound-model", "spatial", show};
  e2e::viewer_process viewer(options);
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  std::this_thread::sleep_for(8s);
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
  const std::string capture = viewer.folder() + "/capture.wav";
  const e2e::capture left = e2e::read_capture_channel(capture, 1), right = e2e::read_capture_channel(capture, 2);
  ASSERT_GT(left.rate, 0);
  const std::vector<double> heard = clicks(right);
  ASSERT_GE(heard.size(), 5u);
  const double closing = static_cast<double>(left.mono.size()) / left.rate - 2.0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const double c = heard[i];
    if (c > closing) break;
    // The show's sound of the second before the click, then of the one after.
    const double before = first_rise(left, c - 0.5 + travel - 0.05, c - 0.5 + travel + 0.05, 0.02f);
    const double after = first_rise(left, c + 0.5 + travel - 0.05, c + 0.5 + travel + 0.05, 0.02f);
    ASSERT_GE(after, 0) << "click at " << c;
    EXPECT_NEAR(after, c + 0.5 + travel, 0.010) << "click at " << c;
    // The sound before the first click played while the show ran on its own
    // clock: the music starts as soon as the mixer gets to it, which a busy
    // machine puts off by some milliseconds, and from then on the show follows
    // the music. That one pair is held to the search window only.
    if (before >= 0 && i > 0) EXPECT_NEAR(before, c - 0.5 + travel, 0.010) << "click at " << c;
  }
  std::filesystem::remove_all(folder);
}

TEST(MusicFile, MissingOrNotAudioEndsWithStatusOneBeforeAnyWindow) {
  const std::string folder = e2e::make_temp_folder();
  const std::string text = folder + "/notes.txt";
  std::ofstream(text) << "not a song\n";
  struct row {
    std::string path;
    const char* says;
  };
  for (const row& r : {row{folder + "/missing.flac", "cannot open the soundtrack: No such file or directory."},
                       row{text, "cannot open the soundtrack: Invalid data found when processing input."}}) {
    e2e::viewer_process viewer({{"--music", r.path}, true, ""});
    ASSERT_EQ(viewer.wait_exit(15s), 1) << r.path;
    EXPECT_EQ(viewer.err(), r.path + ": " + r.says + "\n");
    EXPECT_EQ(e2e::shell("xdotool search --pid " + std::to_string(viewer.pid()) + " 2>/dev/null"), "") << "no window";
  }
  std::filesystem::remove_all(folder);
}

TEST(MusicFile, ATrackCutShortStopsTheMusicAndTheShowGoesOn) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  const std::string folder = e2e::make_temp_folder();
  const std::string whole = folder + "/whole.flac", cut = folder + "/cut.flac";
  // Two seconds of loud noise, then cut in the middle of its frames.
  ASSERT_EQ(std::system(("sox -V1 -n -r 48000 -c 2 " + whole + " synth 2 whitenoise vol 0.5").c_str()), 0);
  ASSERT_EQ(std::system(("head -c $(( $(stat -c %s " + whole + ") / 2 )) " + whole + " > " + cut).c_str()), 0);
  // A show whose only shell comes after the test: all that sounds is the music.
  std::vector<hokuva::firework_t> late = seconds_show();
  late.resize(1);
  late[0].launchtime = 30.0f;
  const std::string show = folder + "/late.show";
  ASSERT_TRUE(hokuva::save(show.c_str(), late));
  e2e::run_options options;
  options.audio_capture = "capture.wav";
  options.args = {"--music", cut, show};
  e2e::viewer_process viewer(options);
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  std::this_thread::sleep_for(3s);
  EXPECT_FALSE(viewer.wait_exit(0ms).has_value()) << "the show still plays";
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
  const std::string err = viewer.err();
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // About a second of the noise, then silence.
  const e2e::capture c = e2e::read_capture(viewer.folder() + "/capture.wav");
  std::size_t start = 0;
  while (start < c.mono.size() && std::fabs(c.mono[start]) < 0.05f) ++start;
  ASSERT_LT(start, c.mono.size()) << "the music was heard";
  auto rms = [&](double from, double to) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = start + std::size_t(from * c.rate); i < std::min(c.mono.size(), start + std::size_t(to * c.rate)); ++i, ++n)
      sum += double(c.mono[i]) * c.mono[i];
    return n ? std::sqrt(sum / n) : 0.0;
  };
  EXPECT_GT(rms(0.0, 0.6), 0.1);
  EXPECT_LT(rms(1.5, 2.5), 0.001) << "the music stopped where the file breaks";
  std::filesystem::remove_all(folder);
}

}  // namespace
