// The RIFF/WAVE chunk walk of the sound object, on byte images built here.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "audio_support.h"
#include "libwave/decoder.h"
#include "plain_wave.h"

namespace audio_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Checks which RIFF/WAVE images a sound object loads and what it prints about those it refuses. A
// table of images drives one parameterized test, which writes the image to disk, loads it, and
// compares the result, the exact error text and the position of the samples. The separate tests
// after it cover missing names and files, the state after a failed load, the choice of decoder,
// the play length and a fresh object. Each test makes its own plain_wave, so no loaded sound
// passes between them.
const std::string pcm16 = fmt_fields(1, 2, 44100, 176400, 4, 16);
const std::string samples(16, '\x01');

// The name serves as both file name and test name, so it must be unique and hold just letters,
// digits and underscores, as GoogleTest demands.
struct walk_case {
  const char* name;
  std::string image;
  bool loads;
  std::size_t readpos;  // after a successful load
  std::string report;   // the line after "<file>: ", empty for none
};

class ChunkWalk : public ::testing::TestWithParam<walk_case> {};

TEST_P(ChunkWalk, LoadsOrReportsTheBytesFound) {
  const walk_case& c = GetParam();
  const std::string path = write_file(std::string(c.name) + ".wav", c.image);
  plain_wave w;
  CaptureStderr();
  const bool ok = w.load(path.c_str());
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(ok, c.loads);
  if (c.report.empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(err, path + ": " + c.report + "\n");
  }
  if (ok) {
    EXPECT_EQ(w.m_readpos, c.readpos);
    // m_data points at the data chunk's header, whose 4-byte id and 4-byte size precede the
    // samples: 44 - 8 = 36 for the canonical file.
    EXPECT_EQ(w.offset(w.m_data), c.readpos - 8);
    EXPECT_NE(w.m_decoder, nullptr);
  }
}

// An 18-byte format body ends in a zero extension size; the samples then start at 12 + 8 + 18 + 8
// = 46.
std::string with_fmt_size_18() {
  return riff({chunk("fmt ", pcm16 + le16(0)), chunk("data", samples)});
}

// A canonical header takes 12 + 8 + 16 + 8 = 44 bytes, and an optional chunk adds 8 plus its body:
// PAD 11, fact 12 and LIST 16 in all_optional. These pass in the order PAD, fact, LIST; a fact
// after LIST is refused. The text before the colon is empty when the file ends within the RIFF
// header. The cut at 30 leaves 10 of the 16 format bytes, the cut at 40 an id with no size. A huge
// size would wrap a 32-bit position: 20 + 0xfffffff0 gives 4.
INSTANTIATE_TEST_SUITE_P(
    Images, ChunkWalk,
    ::testing::Values(
        walk_case{"canonical", pcm_file(2, 44100, 16, samples), true, 44, ""},
        walk_case{"fmt18", with_fmt_size_18(), true, 46, ""},
        walk_case{"fact", riff({chunk("fmt ", pcm16), chunk("fact", le32(4)), chunk("data", samples)}), true, 56,
                  ""},
        walk_case{"all_optional",
                  riff({chunk("fmt ", pcm16), chunk("PAD ", "abc"), chunk("fact", le32(4)),
                        chunk("LIST", "INFOxxxx"), chunk("data", samples)}),
                  true, 44 + 11 + 12 + 16, ""},
        // The next chunk is looked for right after an odd body, with no pad byte.
        walk_case{"pad_odd", riff({chunk("fmt ", pcm16), chunk("PAD ", "abc"), chunk("data", samples)}), true,
                  44 + 11, ""},
        walk_case{"list_before_fact",
                  riff({chunk("fmt ", pcm16), chunk("LIST", "INFO"), chunk("fact", le32(4)), chunk("data", samples)}),
                  false, 0, "fact: not DATA chunk."},
        walk_case{"junk", riff({chunk("fmt ", pcm16), chunk("JUNK", "1234"), chunk("data", samples)}), false, 0,
                  "JUNK: not DATA chunk."},
        walk_case{"rifx", "RIFX" + pcm_file(2, 44100, 16, samples).substr(4), false, 0, "RIFX: not RIFF file."},
        walk_case{"avi", pcm_file(2, 44100, 16, samples).replace(8, 4, "AVI "), false, 0, "AVI : not WAVE file."},
        walk_case{"fmt_not_first", riff({chunk("data", samples), chunk("fmt ", pcm16)}), false, 0,
                  "data: not FMT chunk."},
        // Too short for the walk, or sizes pointing past the end of the image.
        walk_case{"empty", "", false, 0, ": truncated file."},
        walk_case{"riff_only", "RIFF", false, 0, ": truncated file."},
        walk_case{"cut_in_fmt", pcm_file(2, 44100, 16, samples).substr(0, 30), false, 0, "fmt : truncated file."},
        walk_case{"no_data_header", pcm_file(2, 44100, 16, samples).substr(0, 40), false, 0,
                  "data: truncated file."},
        walk_case{"fmt_size_huge", riff({"fmt " + le32(0xfffffff0u) + pcm16, chunk("data", samples)}), false, 0,
                  "fmt : chunk past end of file."},
        walk_case{"pad_size_huge", riff({chunk("fmt ", pcm16), "PAD " + le32(0xffffffffu), chunk("data", samples)}),
                  false, 0, "PAD : chunk past end of file."},
        walk_case{"data_size_past_end", riff({chunk("fmt ", pcm16), "data" + le32(17) + samples}), false, 0,
                  "data: chunk past end of file."},
        // Format values that no decoder can divide by.
        walk_case{"align_zero", riff({chunk("fmt ", fmt_fields(1, 2, 44100, 176400, 0, 16)), chunk("data", samples)}),
                  false, 0, "fmt : block align is 0."},
        walk_case{"no_channels", riff({chunk("fmt ", fmt_fields(1, 0, 44100, 176400, 4, 16)), chunk("data", samples)}),
                  false, 0, "fmt : no channels."},
        walk_case{"pcm_4_bits", riff({chunk("fmt ", fmt_fields(1, 1, 8000, 4000, 1, 4)), chunk("data", samples)}),
                  false, 0, "fmt : fewer than 8 bits per sample."},
        walk_case{"adpcm_align_4",
                  riff({chunk("fmt ", fmt_fields(0x11, 1, 8000, 4000, 4, 4) + le16(2) + le16(1)),
                        chunk("data", samples)}),
                  false, 0, "fmt : block align too small for IMA ADPCM."},
        walk_case{"adpcm_stereo_align_8",
                  riff({chunk("fmt ", fmt_fields(0x11, 2, 8000, 8000, 8, 4) + le16(2) + le16(1)),
                        chunk("data", samples)}),
                  false, 0, "fmt : block align too small for IMA ADPCM."}),
    [](const ::testing::TestParamInfo<walk_case>& info) { return std::string(info.param.name); });

TEST(WaveLoad, MissingFileFailsWithoutAMessage) {
  plain_wave w;
  CaptureStderr();
  EXPECT_FALSE(w.load((folder() + "/no-such.wav").c_str()));
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(WaveLoad, NoFileNameFailsSilentlyAndLeavesTheErrorStreamWorking) {
  plain_wave w;
  CaptureStderr();
  EXPECT_FALSE(w.load(nullptr));
  // The state is saved before clear() resets it, so the second load can print its line even if the
  // first left a failure bit set.
  const bool stream_ok = std::cerr.good();
  std::cerr.clear();
  // Four bytes are enough for this refusal: the id is compared before the rest of the header is
  // required.
  const std::string bad = write_file("after-null.wav", "RIFX");
  EXPECT_FALSE(w.load(bad.c_str()));
  EXPECT_EQ(GetCapturedStderr(), bad + ": RIFX: not RIFF file.\n");
  EXPECT_TRUE(stream_ok);
  EXPECT_EQ(w.m_decoder, nullptr);
}

TEST(WaveLoad, AFailedLoadLeavesNoDecoderOfTheOldImage) {
  plain_wave w;
  ASSERT_TRUE(w.load(write_file("good.wav", pcm_file(1, 8000, 8, samples)).c_str()));
  ASSERT_NE(w.m_decoder, nullptr);
  CaptureStderr();
  EXPECT_FALSE(w.load(write_file("bad.wav", "RIFX").c_str()));
  GetCapturedStderr();
  EXPECT_EQ(w.m_decoder, nullptr);
}

TEST(WaveLoad, ChoosesTheDecoderByTheEffectiveTag) {
  struct row {
    std::string fmt;
    bool adpcm;
  };
  // These 14 bytes complete the 16-byte sub-format. The format body starts at 20, and 16 + 2 + 2 +
  // 4 bytes of it come before the sub-format, hence offset 44.
  const std::string guid_tail = std::string(14, '\0');
  const row rows[] = {
      {fmt_fields(1, 1, 8000, 8000, 1, 8), false},
      {fmt_fields(0x11, 1, 8000, 4000, 256, 4) + le16(2) + le16(505), true},
      // Extensible: the sub-format's first word at offset 44 decides.
      {fmt_fields(0xfffe, 1, 8000, 4000, 256, 4) + le16(22) + le16(505) + le32(4) + le16(0x11) + guid_tail, true},
      {fmt_fields(0xfffe, 1, 8000, 8000, 1, 8) + le16(22) + le16(8) + le32(4) + le16(1) + guid_tail, false},
  };
  for (const row& r : rows) {
    plain_wave w;
    ASSERT_TRUE(w.load(write_file("tag.wav", riff({chunk("fmt ", r.fmt), chunk("data", std::string(256, 0))})).c_str()));
    EXPECT_EQ(dynamic_cast<libwave::adpcm_t*>(w.m_decoder) != nullptr, r.adpcm);
    EXPECT_EQ(dynamic_cast<libwave::pcmraw_t*>(w.m_decoder) != nullptr, !r.adpcm);
  }
}

// The expected length is samples per channel over the rate, rounded down: 11264 bytes at 4 bits
// are 22528 samples, and 22528 * 1000 / 22050 is 1021. Three bytes at 16 bits hold one whole
// sample, far below 1 ms.
TEST(WaveMsec, FromTheFileFormatFields) {
  struct row {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t align;
    std::uint32_t bytes;
    unsigned msec;
  };
  const row rows[] = {
      {2, 44100, 16, 4, 176400, 1000},
      {1, 8000, 8, 1, 4000, 500},
      // 4-bit: the block headers count as samples.
      {1, 22050, 4, 256, 11264, 1021},
      {1, 44100, 16, 2, 3, 0},
  };
  for (const row& r : rows) {
    const std::uint16_t tag = r.bits == 4 ? 0x11 : 1;
    // In the 4-bit row this byte rate is 22050 * 256 = 5644800, which would give under 2 ms, so
    // the expected 1021 cannot rest on it.
    std::string fmt = fmt_fields(tag, r.channels, r.rate, r.rate * r.align, r.align, r.bits);
    if (tag == 0x11) fmt += le16(2) + le16(505);
    plain_wave w;
    ASSERT_TRUE(w.load(write_file("msec.wav", riff({chunk("fmt ", fmt), chunk("data", std::string(r.bytes, 0))})).c_str()));
    EXPECT_EQ(w.msec(), r.msec) << r.bytes << " bytes";
  }
}

// A fresh object counts as stopped already, so stop() must succeed with no play before it, and
// msec() must answer 0 with nothing loaded.
TEST(WaveState, StopWithoutPlayJoinsNothing) {
  plain_wave w;
  EXPECT_TRUE(w.m_stop);
  EXPECT_TRUE(w.stop());
  EXPECT_EQ(w.listdevices(), 1u);
  EXPECT_FALSE(w.m_loop);
  EXPECT_EQ(w.msec(), 0u);
}

}  // namespace
}  // namespace audio_test
