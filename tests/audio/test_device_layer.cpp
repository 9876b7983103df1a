// The device layer over OpenAL Soft's wave-file backend: device list, voices,
// buffer submission and the buffer-end event.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "audio_support.h"
#include "libwave/report.h"
#include "libwave/xaudio2.h"

namespace audio_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// The process's device layer with the output open.
libwave::MyXAudio2& device() {
  static libwave::xaudio2_t owner(0);
  owner.init(0);  // again, should an earlier test have closed the output
  return *libwave::s_pxaudio;
}

libwave::tWAVEFORMATEX format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  return {tag, channels, rate, rate * align, align, bits, 0};
}

TEST(EventTest, ASignalWithNobodyWaitingStaysSet) {
  libwave::event_t e;
  e.set();
  EXPECT_EQ(e.wait(), 0u);
  std::thread later([&] { e.set(); });
  EXPECT_EQ(e.wait(), 0u) << "woken by a signal from another thread";
  later.join();
}

TEST(DeviceList, DefaultFirstThenEveryOutput) {
  libwave::MyXAudio2& dev = device();
  const std::size_t n = dev.getdevicelist();
  ASSERT_GE(n, 2u);
  EXPECT_EQ(n, dev.m_devices.size());
  EXPECT_EQ(dev.m_devices[0], "Wave File Writer");
  CaptureStdout();
  EXPECT_EQ(dev.listdevices(), n);
  std::string expected;
  for (std::size_t i = 0; i < n; ++i) expected += "dev: " + std::to_string(i) + ": " + dev.m_devices[i] + "\n";
  EXPECT_EQ(GetCapturedStdout(), expected);
}

TEST(DeviceList, ANumberBeyondTheListFailsWithoutCallingTheEngine) {
  libwave::MyXAudio2 other;
  other.m_hr = 42;
  CaptureStderr();
  EXPECT_FALSE(other.begin(other.m_devices.size()));
  EXPECT_EQ(GetCapturedStderr(), "myxa2: master voice failed.\n");
  EXPECT_EQ(other.m_hr, 42);
}

TEST(Voices, AFormatOpenALCannotPlayFailsAtCreation) {
  libwave::MyXAudio2& dev = device();
  const libwave::tWAVEFORMATEX refused[] = {
      format(3, 1, 44100, 16),     // half floats
      format(1, 1, 44100, 24),     // packed 24-bit
      format(1, 3, 44100, 16),     // three channels
      format(0x55, 2, 44100, 16),  // a compressed tag
      format(1, 1, 0, 16),         // no rate
  };
  const unsigned before = dev.voices();
  for (const libwave::tWAVEFORMATEX& f : refused) {
    libwave::source_voice_t* v = nullptr;
    // Each row is a first occurrence of the line, not a repeat of the last.
    libwave::forget_reports();
    CaptureStderr();
    EXPECT_FALSE(dev.source(&v, f));
    EXPECT_EQ(GetCapturedStderr(), "hr: 0x8a570005\n") << f.wFormatTag << "/" << f.wBitsPerSample;
    EXPECT_EQ(v, nullptr);
  }
  EXPECT_EQ(dev.voices(), before);
}

TEST(Voices, ABufferEndWakesTheWaiterAndReleasesTheBuffer) {
  libwave::MyXAudio2& dev = device();
  const unsigned before = dev.voices();
  libwave::source_voice_t* v = nullptr;
  ASSERT_TRUE(dev.source(&v, format(1, 1, 8000, 16)));
  EXPECT_EQ(dev.voices(), before + 1);
  // A buffer end of an earlier test that nobody waited for is still set.
  dev.signal();
  EXPECT_EQ(dev.wait(), 0u);
  std::vector<short> tone(400, 1000);  // 50 ms
  libwave::audio_buffer_t b{};
  b.AudioBytes = static_cast<std::uint32_t>(tone.size() * 2);
  b.pAudioData = reinterpret_cast<const unsigned char*>(tone.data());
  ASSERT_TRUE(dev.send(&v, b));
  // The engine holds its own copy: the caller's memory may go at once.
  tone.assign(tone.size(), 0);
  EXPECT_EQ(dev.wait(), 0u);
  EXPECT_EQ(dev.queued(v), 0u);
  EXPECT_TRUE(dev.soundstop(&v));
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(dev.voices(), before);
}

TEST(Voices, StopDropsTheQueuedBuffersAndSignalsTheirEnds) {
  libwave::MyXAudio2& dev = device();
  libwave::source_voice_t* v = nullptr;
  ASSERT_TRUE(dev.source(&v, format(1, 2, 44100, 16)));
  std::vector<short> second(2 * 44100, 500);
  libwave::audio_buffer_t b{};
  b.AudioBytes = static_cast<std::uint32_t>(second.size() * 2);
  b.pAudioData = reinterpret_cast<const unsigned char*>(second.data());
  ASSERT_TRUE(dev.send(&v, b));
  ASSERT_TRUE(dev.send(&v, b));
  EXPECT_EQ(dev.queued(v), 2u);
  EXPECT_TRUE(dev.stop(&v));
  EXPECT_EQ(dev.queued(v), 0u);
  EXPECT_EQ(dev.wait(), 0u);
  dev.destroysource(&v);
}

TEST(Voices, RefusedSubmissionsAndStops) {
  libwave::MyXAudio2& dev = device();
  libwave::source_voice_t* v = nullptr;
  ASSERT_TRUE(dev.source(&v, format(1, 2, 44100, 16)));
  const short frame[3] = {1, 2, 3};
  struct row {
    std::uint32_t bytes;
    const void* data;
  };
  for (const row& r : {row{0, frame}, row{6, frame}, row{4, nullptr}}) {
    libwave::audio_buffer_t b{};
    b.AudioBytes = r.bytes;
    b.pAudioData = static_cast<const unsigned char*>(r.data);
    libwave::forget_reports();
    CaptureStderr();
    EXPECT_FALSE(dev.send(&v, b));
    EXPECT_EQ(GetCapturedStderr(), "0x8a570001: send() failed.\n") << r.bytes;
  }
  dev.destroysource(&v);

  // With no voice, stop fails and soundstop leaves the pointer as it is.
  libwave::source_voice_t* none = nullptr;
  EXPECT_FALSE(dev.soundstop(&none));
  EXPECT_EQ(dev.m_hr, libwave::AUDIO_E_INVALID_CALL);
}

}  // namespace
}  // namespace audio_test
