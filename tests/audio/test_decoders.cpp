// The PCM pass-through and IMA ADPCM decoders, fed into a recording sink.
#include <gtest/gtest.h>

#include <string>

#include "audio_support.h"
#include "libwave/decoder.h"
#include "plain_wave.h"
#include "recording_sink.h"

namespace audio_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Runs the decoders on generated files and compares what reaches the sink with known bytes, sizes
// or samples. A test builds an image, loads it into a new sound object, hands a recording_sink to
// the decoder that the load chose, and then looks at the recorded sends. The object's m_stop and
// m_loop flags steer the decoding, so they must be set before it starts. The last tests check the
// single-nibble step and its table directly, without a file.
std::string pattern(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of this generator repeat after short cycles, so the byte is taken from bit 16
    // upwards. Equal arguments give equal bytes, which lets a test rebuild what it wrote to the
    // file.
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

// Loads the bytes into a fresh sound object ready for one decoding.
std::unique_ptr<plain_wave> loaded(const std::string& name, const std::string& image, bool loop = false) {
  auto w = std::make_unique<plain_wave>();
  EXPECT_TRUE(w->load(write_file(name, image).c_str()));
  // A new object starts with m_stop true, and a decoder that finds it set sends nothing.
  w->m_stop = false;
  w->m_loop = loop;
  return w;
}

std::string pcm_with_align4(std::size_t bytes) {
  return riff({chunk("fmt ", fmt_fields(1, 2, 44100, 176400, 4, 16)), chunk("data", pattern(bytes))});
}

// With 4-byte blocks, 1001 bytes split into 1000 to send and 1001 % 4 = 1 left over, which is
// reported but does not fail the decoding.
TEST(PcmRaw, SendsWholeBlocksInPlaceAndReportsTheRemainder) {
  struct row {
    std::size_t bytes;
    std::string message;
  };
  for (const row& r : {row{1000, ""}, row{1001, "remain % fc()->blk_size: 1\n"}}) {
    auto w = loaded("pcm.wav", pcm_with_align4(r.bytes));
    recording_sink sink(w.get());
    CaptureStderr();
    EXPECT_TRUE(w->m_decoder->decoding(&sink));
    EXPECT_EQ(GetCapturedStderr(), r.message);
    ASSERT_EQ(sink.m_sends.size(), 1u);
    EXPECT_EQ(sink.m_sends[0], pattern(r.bytes).substr(0, 1000));
    EXPECT_EQ(w->m_decoder->bits(), 16u);
  }
}

TEST(PcmRaw, LoopsUntilStopped) {
  auto w = loaded("loop.wav", pcm_with_align4(1000), true);
  recording_sink sink(w.get());
  sink.m_stop_after = 3;
  EXPECT_TRUE(w->m_decoder->decoding(&sink));
  EXPECT_EQ(sink.m_sends.size(), 3u);

  // m_loop is still true from the first half, so it is the stop flag that has to end this
  // decoding.
  w->m_stop = true;
  recording_sink idle(w.get());
  EXPECT_TRUE(w->m_decoder->decoding(&idle));
  EXPECT_TRUE(idle.m_sends.empty()) << "a stop before the first send sends nothing";
}

TEST(Support, ReturnsNullAfterSuccessAndOneAfterARefusedSend) {
  auto w = loaded("support.wav", pcm_with_align4(1000));
  recording_sink ok(w.get());
  EXPECT_EQ(libwave::support(static_cast<libwave::send_t*>(&ok)), nullptr);
  recording_sink refusing(w.get());
  refusing.m_result = false;
  EXPECT_EQ(libwave::support(static_cast<libwave::send_t*>(&refusing)), reinterpret_cast<void*>(1));
}

// Mono IMA ADPCM, 256-byte blocks of 505 samples, a "fact" chunk so that the
// samples start at offset 60; the rate is high so the decoder's wait is short.
std::string adpcm_file(const std::string& data, std::uint16_t align = 256) {
  // A 256-byte block has a 4-byte header that carries the first sample, then 252 bytes of two
  // samples each: 1 + 504 = 505.
  const std::string fmt = fmt_fields(0x11, 1, 1000000, 500000, align, 4) + le16(2) + le16(505);
  return riff({chunk("fmt ", fmt), chunk("fact", le32(0)), chunk("data", data)});
}

// The blocks are gathered into a single send, which happens even for empty data. For 300 bytes,
// one full block gives 505 samples and the other 44 bytes give 1 + 2 * 40 = 81. Each sample is 2
// bytes in the sink.
TEST(Adpcm, BlockCounts) {
  struct row {
    std::size_t bytes;
    std::size_t samples;
  };
  const row rows[] = {
      {1024, 4 * 505},
      {300, 505 + 81},
      {256 + 3, 505},  // a last block shorter than its header yields nothing
      {0, 0},
  };
  for (const row& r : rows) {
    auto w = loaded("blocks.wav", adpcm_file(pattern(r.bytes)));
    ASSERT_EQ(w->m_readpos, 60u);
    recording_sink sink(w.get());
    EXPECT_TRUE(w->m_decoder->decoding(&sink));
    ASSERT_EQ(sink.m_sends.size(), 1u);
    EXPECT_EQ(sink.m_sends[0].size(), 2 * r.samples) << r.bytes << " bytes";
    EXPECT_EQ(w->m_decoder->bits(), 16u);
  }
}

TEST(Adpcm, BlockHeaderStartsEachBlock) {
  std::string block = le16(static_cast<std::uint16_t>(-1234)) + std::string(1, 10) + std::string(1, 0);
  // Nibble 7 raises both sample and index at each step until they reach their limits, so state
  // carried over into the second block would show at once.
  block += std::string(252, '\x77');
  auto w = loaded("header.wav", adpcm_file(block + block));
  recording_sink sink(w.get());
  w->m_decoder->decoding(&sink);
  const std::vector<short> s = sink.samples();
  ASSERT_EQ(s.size(), 1010u);
  EXPECT_EQ(s[0], -1234);
  EXPECT_EQ(s[505], -1234) << "sample and index restart at every block";
  EXPECT_EQ(std::vector<short>(s.begin(), s.begin() + 505), std::vector<short>(s.begin() + 505, s.end()));
}

TEST(Adpcm, AHeaderIndexAbove88DecodesAs88) {
  // The nibbles 5 and 10 have opposite signs, so the output swings instead of resting at a limit,
  // where different indexes could look alike.
  const std::string body(252, '\x5a');
  auto decode = [&](unsigned char index) {
    auto w = loaded("clamp.wav", adpcm_file(le16(0) + std::string(1, static_cast<char>(index)) + '\0' + body));
    recording_sink sink(w.get());
    w->m_decoder->decoding(&sink);
    return sink.samples();
  };
  EXPECT_EQ(decode(255), decode(88));
  EXPECT_EQ(decode(89), decode(88));
}

TEST(Adpcm, StopsAfterABlockWithoutSending) {
  auto w = loaded("stop.wav", adpcm_file(pattern(1024)));
  // Even empty data gives one send when not stopped, so an empty record here is the work of this
  // flag.
  w->m_stop = true;
  recording_sink sink(w.get());
  EXPECT_TRUE(w->m_decoder->decoding(&sink));
  EXPECT_TRUE(sink.m_sends.empty());
}

// SubDecd updates sample and index in place. The change is step/8, plus step, step/2 and step/4
// for nibble bits 4, 2 and 1; bit 8 makes it negative. Row two has step 16: 2 + 16 + 8 + 4 = 30,
// and 11 - 30 = -19.
TEST(SubDecd, OneNibble) {
  struct row {
    short sample;
    unsigned char index;
    unsigned char nibble;
    short out_sample;
    unsigned char out_index;
  };
  const row rows[] = {
      {0, 0, 7, 11, 8},
      {11, 8, 15, -19, 16},
      {0, 88, 7, 32767, 88},       // diff 61436: the sample is lowered to 32767
      {-32760, 24, 13, -32768, 28},  // step 73: diff 9 + 73 + 18 = 100
      {0, 0, 3, 4, 0},              // the index does not fall below 0
      {100, 87, 4, 32767, 88},     // and the index stops at 88
      {0, 200, 7, 32767, 88},  // an index beyond the table reads its last step
  };
  for (const row& r : rows) {
    short s = r.sample;
    unsigned char i = r.index;
    libwave::SubDecd(s, i, r.nibble);
    EXPECT_EQ(s, r.out_sample) << int(r.sample) << "," << int(r.index) << "," << int(r.nibble);
    EXPECT_EQ(i, r.out_index) << int(r.sample) << "," << int(r.index) << "," << int(r.nibble);
  }
}

TEST(StepTable, IsThePublishedImaTable) {
  EXPECT_EQ(sizeof(libwave::step_idx) / sizeof(libwave::step_idx[0]), 89u);
  EXPECT_EQ(libwave::step_idx[0], 7);
  EXPECT_EQ(libwave::step_idx[8], 16);
  EXPECT_EQ(libwave::step_idx[86], 27086);
  EXPECT_EQ(libwave::step_idx[88], 32767);
  // Rounding to integers weighs more on small steps, so the tolerance shrinks as they grow: 8 / 7
  // is 1.143, within 0.05 + 1 / 7 = 0.193 of 1.1.
  for (int i = 1; i < 89; ++i) {
    EXPECT_GT(libwave::step_idx[i], libwave::step_idx[i - 1]);
    // Each step is about 1.1 times the one before.
    EXPECT_NEAR(libwave::step_idx[i] / double(libwave::step_idx[i - 1]), 1.1, 0.05 + 1.0 / libwave::step_idx[i - 1]);
  }
}

}  // namespace
}  // namespace audio_test
