// The device format that loading a file gives, and the formats refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio_support.h"
#include "libwave/xaudio2.h"

namespace audio_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Checks how the format chunk of a file turns into the format handed to the output device, or into
// a refusal. Each case wraps its chunk body in a small file of zero samples and loads it through
// the object that wave_dispatch returns. An accepted file has its device format compared field by
// field and is then played and stopped; a refused one must print its line and leave play() failing
// with a message.
struct format_case {
  const char* name;
  std::string fmt;  // the format chunk body
  std::string refusal;  // the line written when load refuses, else empty
  libwave::tWAVEFORMATEX expected;
  std::uint16_t samples;
};

// An extensible format chunk: cbSize 22, valid bits, channel mask, sub-format.
std::string extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t align, std::uint16_t bits,
                       std::uint16_t subformat) {
  // The 14 bytes after the sub-format word are filler, yet extensible_pcm is accepted with them:
  // the first word supplies the tag.
  return fmt_fields(0xfffe, channels, rate, rate * align, align, bits) + le16(22) + le16(bits) + le32(3) +
         le16(subformat) + std::string(14, '\x10');
}

std::string ima(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  const std::uint16_t align = static_cast<std::uint16_t>(256 * channels);
  // Each channel has 256 bytes of a block, 4 of them header, so 505 samples per block holds for
  // mono and stereo alike.
  return fmt_fields(0x11, channels, rate, rate * align / 505, align, bits) + le16(2) + le16(505);
}

class DeviceFormat : public ::testing::TestWithParam<format_case> {};

TEST_P(DeviceFormat, FromTheFileFormat) {
  const format_case& c = GetParam();
  std::unique_ptr<libwave::xaudio2_t> w(static_cast<libwave::xaudio2_t*>(libwave::wave_dispatch(0)));
  const std::string path =
      write_file(std::string(c.name) + ".wav", riff({chunk("fmt ", c.fmt), chunk("data", std::string(1024, 0))}));
  CaptureStderr();
  const bool ok = w->load(path.c_str());
  EXPECT_EQ(GetCapturedStderr(), c.refusal.empty() ? "" : c.refusal + "\n");
  EXPECT_EQ(ok, c.refusal.empty());
  if (!ok) {
    CaptureStderr();
    EXPECT_FALSE(w->play(false));
    EXPECT_EQ(GetCapturedStderr(), "play: no sound loaded.\n");
    return;
  }
  const libwave::tWAVEFORMATEX& f = w->m_format.Format;
  EXPECT_EQ(f.wFormatTag, c.expected.wFormatTag);
  EXPECT_EQ(f.nChannels, c.expected.nChannels);
  EXPECT_EQ(f.nSamplesPerSec, c.expected.nSamplesPerSec);
  EXPECT_EQ(f.nAvgBytesPerSec, c.expected.nAvgBytesPerSec);
  EXPECT_EQ(f.nBlockAlign, c.expected.nBlockAlign);
  EXPECT_EQ(f.wBitsPerSample, c.expected.wBitsPerSample);
  EXPECT_EQ(f.cbSize, 0);
  EXPECT_EQ(w->m_format.Samples, c.samples);
  // The mask expected is the channel count, not the mask in the file: extensible_pcm carries 3
  // there and must give 2.
  EXPECT_EQ(w->m_format.dwChannelMask, c.expected.nChannels);
  // Every accepted format here is one OpenAL plays.
  EXPECT_TRUE(w->play(false));
  EXPECT_TRUE(w->stop());
}

// IMA rows expect the decoded 16-bit format, not the file's: stereo has 2 * 2 = 4 bytes per frame
// and 44100 * 4 = 176400 per second. Refused rows leave the expected format empty because the test
// returns before reading it. Their message shows the file's own tag in hexadecimal, so an
// extensible float appears as fffe, not 3.
INSTANTIATE_TEST_SUITE_P(
    Files, DeviceFormat,
    ::testing::Values(
        format_case{"pcm8", fmt_fields(1, 1, 8000, 8000, 1, 8), "", {1, 1, 8000, 8000, 1, 8, 0}, 1},
        format_case{"pcm16", fmt_fields(1, 2, 44100, 176400, 4, 16), "", {1, 2, 44100, 176400, 4, 16, 0}, 1},
        format_case{"float32", fmt_fields(3, 2, 48000, 384000, 8, 32), "", {3, 2, 48000, 384000, 8, 32, 0}, 1},
        format_case{"extensible_pcm", extensible(2, 44100, 4, 16, 1), "", {1, 2, 44100, 176400, 4, 16, 0}, 1},
        format_case{"ima_mono", ima(1, 22050, 4), "", {1, 1, 22050, 44100, 2, 16, 0}, 0},
        // Two channels decode to interleaved frames of two 16-bit samples.
        format_case{"ima_stereo", ima(2, 44100, 4), "", {1, 2, 44100, 176400, 4, 16, 0}, 0},
        format_case{"float24", fmt_fields(3, 1, 44100, 132300, 3, 24), "not supported format.(id=3 && bits=24)", {}, 0},
        format_case{"extensible_float24", extensible(1, 44100, 3, 24, 3), "not supported format.(id=fffe && bits=24)",
                    {}, 0},
        format_case{"ima_3_bits", ima(1, 22050, 3), "3: IMA/DVI ADPCM decoder is not supported bits.", {}, 0}),
    [](const ::testing::TestParamInfo<format_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace audio_test
