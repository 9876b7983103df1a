// Streamed playback through OpenAL Soft's wave-file backend: the sound
// object as the viewer uses it, with the captured output read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "audio_support.h"
#include "libwave/xaudio2.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const std::string reverb = std::string(HOKUVA_BIN_DIR) + "/reverb.wav";

std::unique_ptr<libwave::xaudio2_t> sound() {
  return std::unique_ptr<libwave::xaudio2_t>(static_cast<libwave::xaudio2_t*>(libwave::wave_dispatch(0)));
}

// A short tone: 16-bit mono at 44100 Hz.
std::string tone_file(const std::string& name, double seconds) {
  std::string data;
  const int n = static_cast<int>(seconds * 44100);
  for (int i = 0; i < n; ++i) data += le16(static_cast<std::uint16_t>(static_cast<short>(8000 * std::sin(i * 0.06))));
  return write_file(name, pcm_file(1, 44100, 16, data));
}

// Waits until every playback's sound has ended (each is at most a few seconds).
void drain(libwave::xaudio2_t& w) {
  for (int i = 0; i < 1000; ++i) {
    bool busy = false;
    for (const auto& sink : w.queue())
      busy = busy || !sink.m_done || libwave::s_pxaudio->queued(sink.m_voice) != 0;
    if (!busy) return;
    std::this_thread::sleep_for(10ms);
  }
}

// Waits until the wave backend has written well past the present: the
// mixer's periods after the sounds' ends are in the file.
void wait_written_past_now() {
  std::error_code ignored;
  const auto at = std::filesystem::file_size(capture_path(), ignored);
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::file_size(capture_path(), ignored) >= at + 64 * 1024) return;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the wave backend writes no more";
}

// The capture of `plays` plays of the reverb made one straight after the other.
capture_t capture_of_plays(int plays) {
  close_output();  // the capture starts afresh with these sounds
  auto w = sound();
  EXPECT_TRUE(w->load(reverb.c_str()));
  const unsigned voices_before = libwave::s_pxaudio->voices();
  for (int i = 0; i < plays; ++i) EXPECT_TRUE(w->play(false));
  EXPECT_EQ(w->playbacks(), static_cast<unsigned>(plays));
  EXPECT_EQ(libwave::s_pxaudio->voices(), voices_before + plays);
  if (plays == 2) {
    EXPECT_NE(w->queue()[0].m_voice, nullptr);
    EXPECT_NE(w->queue()[0].m_voice, w->queue()[1].m_voice);
  }
  drain(*w);
  wait_written_past_now();
  w.reset();
  close_output();
  return read_capture(capture_path());
}

double energy(const capture_t& c) {
  double sum = 0;
  for (float v : c.mono) sum += static_cast<double>(v) * v;
  return sum;
}

// How far apart the two plays start in the mix depends on how fast the
// machine runs: what is checked holds for any start between together and
// one after the other.
TEST(Playback, TwoOverlappingPlaysAreTwoVoicesAndAreHeard) {
  const capture_t one = capture_of_plays(1);
  const capture_t two = capture_of_plays(2);
  ASSERT_GT(one.rate, 0u);
  ASSERT_GT(two.rate, 0u);
  ASSERT_GT(energy(one), 0.0);
  // Two sounds hold twice the energy of one when apart, four times when together.
  const double ratio = energy(two) / energy(one);
  EXPECT_GT(ratio, 1.8) << "both sounds are heard";
  EXPECT_LT(ratio, 4.2);
  // Find the burst: the loudest 10 ms of the capture.
  double loudest = 0, at = 0;
  for (double t = 0; t + 0.01 < double(two.mono.size()) / two.rate; t += 0.01) {
    const double r = rms(two, t, t + 0.01);
    if (r > loudest) loudest = r, at = t;
  }
  EXPECT_GT(loudest, 0.1);
  // The tail decays: loud after the burst, quieter a second later.
  const double tail = rms(two, at + 0.2, at + 0.4), late = rms(two, at + 1.2, at + 1.4);
  EXPECT_GT(tail, 0.01);
  EXPECT_LT(late, tail / 3);
  const double length = double(two.mono.size()) / two.rate;
  EXPECT_LT(rms(two, length - 0.1, length), 0.002) << "the sounds have ended";
}

TEST(Playback, StopRetiresTheOldestFirst) {
  auto w = sound();
  ASSERT_TRUE(w->load(tone_file("stop.wav", 2.0).c_str()));
  const unsigned voices_before = libwave::s_pxaudio->voices();
  EXPECT_TRUE(w->stop()) << "nothing playing yet";
  std::vector<libwave::source_voice_t*> voices;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(w->play(false));
    voices.push_back(w->queue().back().m_voice);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w->queue().front().m_voice, voices[i]);
    EXPECT_TRUE(w->stop());
    EXPECT_EQ(w->playbacks(), 2u - i);
  }
  EXPECT_EQ(libwave::s_pxaudio->voices(), voices_before);
}

// Whether the process's thread count comes down to n or fewer: the sound
// library's own threads may end a moment after the call that ends them
// returns, and one still ending when the count was taken may be gone.
bool threads_come_to(unsigned n) {
  for (int i = 0; i < 500 && thread_count() > n; ++i) std::this_thread::sleep_for(10ms);
  return thread_count() <= n;
}

TEST(Playback, ALoopPlaysUntilStopped) {
  auto w = sound();
  ASSERT_TRUE(w->load(tone_file("loop.wav", 0.05).c_str()));
  // A first playback starts whatever threads the sound library starts only
  // once something plays; the count is taken once they have settled.
  ASSERT_TRUE(w->play(false));
  drain(*w);
  EXPECT_TRUE(w->stop());
  const unsigned threads_before = thread_count();
  ASSERT_TRUE(w->play(true));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(w->queue().front().m_done) << "still looping";
  EXPECT_TRUE(w->stop());
  EXPECT_EQ(w->playbacks(), 0u);
  EXPECT_TRUE(threads_come_to(threads_before)) << thread_count() << " threads, " << threads_before << " before";
}

TEST(Playback, AdpcmPlaysFromTheWorkersBuffer) {
  const std::string ima = folder() + "/reverb-ima.wav";
  ASSERT_EQ(std::system(("sox -V1 " + reverb + " -c 1 -e ima-adpcm " + ima).c_str()), 0);
  close_output();
  auto w = sound();
  ASSERT_TRUE(w->load(ima.c_str()));
  ASSERT_TRUE(w->play(false));
  drain(*w);
  EXPECT_TRUE(w->queue().front().m_done);
  std::this_thread::sleep_for(200ms);
  w.reset();
  close_output();
  const capture_t c = read_capture(capture_path());
  double loudest = 0;
  for (double t = 0; t + 0.01 < double(c.mono.size()) / c.rate; t += 0.01) loudest = std::max(loudest, rms(c, t, t + 0.01));
  EXPECT_GT(loudest, 0.05);
}

TEST(Playback, DestroyingTheObjectEndsEveryPlaybackFirst) {
  const std::string ima = folder() + "/long-ima.wav";
  ASSERT_EQ(std::system(("sox -V1 -n -r 8000 -c 1 -e ima-adpcm " + ima + " synth 5 sine 300").c_str()), 0);
  auto w = sound();
  ASSERT_TRUE(w->load(ima.c_str()));
  const unsigned threads_before = thread_count();
  const unsigned voices_before = libwave::s_pxaudio->voices();
  ASSERT_TRUE(w->play(false));
  ASSERT_TRUE(w->play(false));
  std::this_thread::sleep_for(100ms);
  // Two ADPCM workers wait out the sound's length with their buffers.
  EXPECT_EQ(thread_count(), threads_before + 2);
  w.reset();
  EXPECT_EQ(thread_count(), threads_before);
  EXPECT_EQ(libwave::s_pxaudio->voices(), voices_before);
}

TEST(Playback, LoadingAnotherFileEndsThePlaybacksOfTheOld) {
  auto w = sound();
  ASSERT_TRUE(w->load(tone_file("first.wav", 2.0).c_str()));
  ASSERT_TRUE(w->play(false));
  ASSERT_TRUE(w->load(tone_file("second.wav", 0.1).c_str()));
  EXPECT_EQ(w->playbacks(), 0u);
  EXPECT_TRUE(w->play(false));
}

TEST(Playback, PlayWithoutASoundFails) {
  auto w = sound();
  CaptureStderr();
  EXPECT_FALSE(w->play(false));
  EXPECT_EQ(GetCapturedStderr(), "play: no sound loaded.\n");
  EXPECT_EQ(w->playbacks(), 0u);

  // A format the device refuses: no voice, no worker, nothing queued.
  const std::string half = riff({chunk("fmt ", fmt_fields(3, 1, 44100, 88200, 2, 16)), chunk("data", std::string(64, 0))});
  ASSERT_TRUE(w->load(write_file("half.wav", half).c_str()));
  CaptureStderr();
  EXPECT_FALSE(w->play(false));
  EXPECT_EQ(GetCapturedStderr(), "hr: 0x8a570005\n");
  EXPECT_EQ(w->playbacks(), 0u);
}

TEST(Soak, TwoThousandPlaysInARowStayBounded) {
  auto w = sound();
  ASSERT_TRUE(w->load(tone_file("short.wav", 0.02).c_str()));
  const unsigned threads_before = thread_count();
  unsigned failed = 0;
  std::size_t most_playbacks = 0;
  unsigned most_voices = 0, most_threads = 0;
  for (int i = 0; i < 2000; ++i) {
    if (!w->play(false)) ++failed;
    most_playbacks = std::max(most_playbacks, w->playbacks());
    most_voices = std::max(most_voices, libwave::s_pxaudio->voices());
    most_threads = std::max(most_threads, thread_count());
    // One play per millisecond: a show far busier than any frame rate.
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(failed, 0u);
  EXPECT_LT(most_playbacks, 200u);
  EXPECT_LT(most_voices, 200u);
  EXPECT_LT(most_threads, threads_before + 50);
  drain(*w);
  ASSERT_TRUE(w->play(false));
  EXPECT_EQ(w->playbacks(), 1u) << "everything finished was retired";
}

TEST(ReverbWav, IsOurFireworkSound) {
  auto w = sound();
  ASSERT_TRUE(w->load(reverb.c_str()));
  EXPECT_EQ(w->m_format.Format.wFormatTag, 1);
  EXPECT_EQ(w->m_format.Format.wBitsPerSample, 16);
  EXPECT_GE(w->msec(), 1000u);
  EXPECT_LE(w->msec(), 2000u);
  const std::string again = folder() + "/again.wav";
  ASSERT_EQ(std::system(("python3 " HOKUVA_SOURCE_DIR "/tools/make_reverb.py " + again).c_str()), 0);
  ASSERT_EQ(std::system(("cmp -s " + again + " " + reverb).c_str()), 0) << "the generator is deterministic";
  const capture_t c = read_capture(reverb);
  EXPECT_GT(rms(c, 0, 0.02), 0.1) << "a sharp burst";
  EXPECT_GT(rms(c, 0.02, 0.4), 0.01);
  EXPECT_LT(rms(c, 1.0, 1.5), rms(c, 0.02, 0.4) / 3) << "a decaying tail";
}

}  // namespace
}  // namespace audio_test
