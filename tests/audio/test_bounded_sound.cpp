// Sound stays bounded whatever the file says and however often it is played:
// refused rates, a capped number of voices, workers that end with their
// playback, and error lines that do not repeat at the pace of the plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "audio_support.h"
#include "libwave/report.h"
#include "libwave/xaudio2.h"
#include "plain_wave.h"
#include "recording_sink.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

std::unique_ptr<libwave::xaudio2_t> sound() {
  return std::unique_ptr<libwave::xaudio2_t>(static_cast<libwave::xaudio2_t*>(libwave::wave_dispatch(0)));
}

// Mono IMA ADPCM of `blocks` 256-byte blocks (505 samples each) at `rate`.
std::string adpcm_file(std::uint32_t rate, std::size_t blocks) {
  const std::string fmt = fmt_fields(0x11, 1, rate, rate * 256 / 505, 256, 4) + le16(2) + le16(505);
  std::string data;
  for (std::size_t b = 0; b < blocks; ++b) data += le16(0) + std::string(1, 20) + '\0' + std::string(252, '\x19');
  return riff({chunk("fmt ", fmt), chunk("fact", le32(static_cast<std::uint32_t>(505 * blocks))), chunk("data", data)});
}

std::size_t count_lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(SampleRate, OutsideWhatADevicePlaysIsRefusedAtLoad) {
  struct row {
    const char* name;
    std::uint32_t rate;
    bool loads;
  };
  const row rows[] = {{"one_hertz", 1, false},       {"just_below_1k", 999, false},
                      {"lowest", 1000, true},        {"highest", 768000, true},
                      {"just_above", 768001, false}, {"four_gigahertz", 0xffffffffu, false}};
  auto w = sound();
  for (const row& r : rows) {
    for (const bool adpcm : {false, true}) {
      const std::string bytes = adpcm ? adpcm_file(r.rate, 1) : pcm_file(1, r.rate, 16, std::string(64, 0));
      const std::string path = write_file(std::string(r.name) + (adpcm ? "-ima.wav" : ".wav"), bytes);
      CaptureStderr();
      EXPECT_EQ(w->load(path.c_str()), r.loads) << path;
      const std::string err = GetCapturedStderr();
      if (r.loads) {
        EXPECT_EQ(err, "") << path;
      } else {
        EXPECT_EQ(err, path + ": sample rate " + std::to_string(r.rate) + " Hz is outside 1000 to 768000 Hz.\n");
        CaptureStderr();
        EXPECT_FALSE(w->play(false)) << "nothing of a refused file plays";
        GetCapturedStderr();
      }
    }
  }
}

TEST(Voices, APlayBeyondSixtyFourRetiresTheOldest) {
  auto w = sound();
  // Long enough that no playback ends by itself during the test.
  const std::string path = write_file("long.wav", pcm_file(1, 8000, 16, std::string(8000 * 2 * 30, '\x01')));
  ASSERT_TRUE(w->load(path.c_str()));
  for (int i = 0; i < 100; ++i) {
    // Each play beyond the cap drops the oldest: the second oldest leads.
    const libwave::source_voice_t* second = w->playbacks() >= 2 ? w->queue()[1].m_voice : nullptr;
    const libwave::source_voice_t* newest = w->playbacks() ? w->queue().back().m_voice : nullptr;
    ASSERT_TRUE(w->play(false)) << i;
    if (i >= 64) {
      EXPECT_EQ(w->queue().front().m_voice, second) << i;
      EXPECT_EQ(w->queue()[62].m_voice, newest) << i;
    }
    EXPECT_LE(w->playbacks(), libwave::max_playbacks);
    EXPECT_LE(libwave::s_pxaudio->voices(), libwave::max_playbacks);
  }
  EXPECT_EQ(w->playbacks(), 64u);
  EXPECT_EQ(libwave::s_pxaudio->voices(), 64u);
  EXPECT_TRUE(w->stop());
}

TEST(Voices, RetiringAnAdpcmPlaybackEndsItsWorkerAtOnce) {
  auto w = sound();
  // The lowest rate played: 200 blocks are 101 seconds of sound.
  ASSERT_TRUE(w->load(write_file("slow.wav", adpcm_file(1000, 200)).c_str()));
  ASSERT_GE(w->msec(), 100000u);
  const unsigned threads = thread_count();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(w->play(false));
  // 136 workers were retired while waiting out their sound's length.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  EXPECT_LE(thread_count(), threads + libwave::max_playbacks);
  EXPECT_EQ(w->playbacks(), 64u);
}

TEST(Decoders, AnAdpcmWaitEndsWhenItsPlaybackIsCancelled) {
  plain_wave w;
  // 1 Hz: the sound claims about half an hour of waiting.
  ASSERT_TRUE(w.load(write_file("one-hertz.wav", adpcm_file(1, 4)).c_str()));
  ASSERT_GT(w.msec(), 1000000u);
  w.m_stop = false;
  recording_sink sink(&w);
  std::thread worker([&] { EXPECT_TRUE(w.m_decoder->decoding(&sink)); });
  while (sink.m_sends.empty()) std::this_thread::sleep_for(1ms);
  sink.cancel();
  worker.join();
  EXPECT_EQ(sink.m_sends.size(), 1u);
}

// A fake clock makes the seconds of the limiter exact.
class Repeats : public ::testing::Test {
 protected:
  void SetUp() override {
    libwave::forget_reports();
    libwave::set_report_clock([this] { return m_now; });
  }
  void TearDown() override { libwave::set_report_clock({}); }
  std::uint64_t m_now = 1000000;
};

TEST_F(Repeats, ALineIsWrittenOnceThenOnceASecondWithItsCount) {
  CaptureStderr();
  // 360 a second for ten seconds, with another line among them.
  for (int i = 0; i < 3600; ++i) {
    libwave::report("hr: 0x8a570006");
    if (i == 100) libwave::report("play: no sound loaded.");
    m_now += 1000 / 360 + (i % 3 == 0);
  }
  const std::string err = GetCapturedStderr();
  std::istringstream lines(err);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 10u);
  EXPECT_LE(all.size(), 12u) << err;
  EXPECT_EQ(all[0], "hr: 0x8a570006");
  EXPECT_EQ(all[1], "play: no sound loaded.");
  // Every later line counts the repeats since the one before: all 3600 told.
  std::uint64_t told = 1;
  for (std::size_t i = 2; i < all.size(); ++i) {
    const std::string prefix = "hr: 0x8a570006 (repeated ";
    ASSERT_EQ(all[i].compare(0, prefix.size(), prefix), 0) << all[i];
    told += std::stoull(all[i].substr(prefix.size()));
  }
  EXPECT_LE(told, 3600u);
  EXPECT_GE(told, 3600u - 400u) << "at most the last second's repeats are still untold";
}

TEST_F(Repeats, DistinctLinesAreEachWrittenTheFirstTime) {
  CaptureStderr();
  for (const char* l : {"a", "b", "a", "c", "b"}) libwave::report(l);
  EXPECT_EQ(GetCapturedStderr(), "a\nb\nc\n");
  m_now += 1000;
  CaptureStderr();
  libwave::report("a");
  libwave::report("b");
  EXPECT_EQ(GetCapturedStderr(), "a (repeated 2 times)\nb (repeated 2 times)\n");
}

// A run of plays at a show's pace in a process of its own: the samples of its
// threads, voices and resident memory once a second, and its error lines.
struct soak_t {
  bool loaded = false;
  long base_threads = 0;  // before the first play
  std::vector<std::array<long, 4>> samples;  // threads, voices, playbacks, resident KiB
  std::string err;
  int status = -1;
};

soak_t run_soak(const std::string& file, int seconds) {
  setenv("HOKUVA_AUDIO_FILE", file.c_str(), 1);
  setenv("HOKUVA_SOAK_SECONDS", std::to_string(seconds).c_str(), 1);
  const child_result_t r = run_child("soak", "[general]\ndrivers=null\n");
  soak_t s;
  s.status = r.status;
  s.err = r.err;
  std::istringstream out(r.out);
  std::string word;
  while (out >> word) {
    if (word == "load") {
      out >> s.loaded;
    } else if (word == "base") {
      out >> s.base_threads;
    } else if (word == "sample") {
      long second = 0;
      std::array<long, 4> v{};
      out >> second >> v[0] >> v[1] >> v[2] >> v[3];
      s.samples.push_back(v);
    }
  }
  return s;
}

void expect_flat(const soak_t& s, int seconds) {
  ASSERT_EQ(s.status, 0) << s.err;
  ASSERT_EQ(s.samples.size(), static_cast<std::size_t>(seconds)) << s.err;
  // Resident memory breathes with the buffers of the voices in play (64 of
  // the viewer's sound are 18 MB) and with the allocator: the later half of
  // the run peaks within 32 MB of the first. Keeping every play's buffer
  // would add 100 MB a second.
  long first_peak = 0, later_peak = 0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const auto& v = s.samples[i];
    // Each playback keeps at most its own worker, and a retired one's worker
    // is joined before the next play: however slowly the workers end, the
    // threads are bounded by the playbacks (the engine's own thread may
    // start with the first play, a sanitizer's with the first worker).
    EXPECT_LE(v[0], s.base_threads + v[2] + 2) << "threads";
    EXPECT_LE(v[1], static_cast<long>(libwave::max_playbacks)) << "voices";
    EXPECT_LE(v[2], static_cast<long>(libwave::max_playbacks)) << "playbacks";
    long& peak = 2 * i < s.samples.size() ? first_peak : later_peak;
    peak = std::max(peak, v[3]);
  }
  EXPECT_LE(later_peak, first_peak + 32768) << "resident KiB";
  EXPECT_LE(count_lines(s.err), static_cast<std::size_t>(2 * seconds + 2)) << s.err;
}

TEST(Soak, TheViewersSoundAtTheRateOfAShowRestartingEveryFrameStaysFlat) {
  const int seconds = 8;
  const soak_t s = run_soak(std::string(HOKUVA_BIN_DIR) + "/reverb.wav", seconds);
  EXPECT_TRUE(s.loaded);
  expect_flat(s, seconds);
  EXPECT_EQ(s.err, "") << "the cap retires voices before OpenAL runs out of sources";
  EXPECT_EQ(s.samples.back()[1], 64) << "more than 64 reverb sounds overlap at 360 plays a second";
}

TEST(Soak, AnAdpcmSoundClaimingOneHertzStaysFlatAndQuiet) {
  const int seconds = 5;
  const soak_t s = run_soak(write_file("soak-1hz.wav", adpcm_file(1, 40)), seconds);
  EXPECT_FALSE(s.loaded);
  expect_flat(s, seconds);
  EXPECT_NE(s.err.find("sample rate 1 Hz is outside 1000 to 768000 Hz.\n"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("play: no sound loaded.\n"), std::string::npos) << s.err;
  for (const auto& v : s.samples) EXPECT_EQ(v[1], 0) << "no voice";
}

TEST(Soak, ALongAdpcmSoundAtTheLowestRateStaysFlat) {
  const int seconds = 5;
  const soak_t s = run_soak(write_file("soak-1khz.wav", adpcm_file(1000, 200)), seconds);
  EXPECT_TRUE(s.loaded);
  expect_flat(s, seconds);
  EXPECT_EQ(s.err, "");
}

}  // namespace
}  // namespace audio_test
