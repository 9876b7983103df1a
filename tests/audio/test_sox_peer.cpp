// The IMA ADPCM decoder against an independent peer: sox encodes a signal,
// and its own decoding is the reference, sample for sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio_support.h"
#include "plain_wave.h"
#include "recording_sink.h"

namespace audio_test {
namespace {

struct signal_case {
  const char* name;
  int channels;
  int rate;
  const char* synth;  // sox synth effect arguments
};

class SoxPeer : public ::testing::TestWithParam<signal_case> {};

TEST_P(SoxPeer, DecodesAsSoxDoes) {
  const signal_case& c = GetParam();
  const std::string base = folder() + "/" + c.name;
  const std::string make = "sox -V1 -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) +
                           " -b 16 " + base + "-in.wav synth " + c.synth;
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  ASSERT_EQ(std::system(("sox -V1 " + base + "-in.wav -e ima-adpcm " + base + "-ima.wav").c_str()), 0);
  ASSERT_EQ(std::system(("sox -V1 " + base + "-ima.wav -e signed-integer -b 16 " + base + "-dec.wav").c_str()), 0);
  const std::vector<short> expected = read_pcm16(base + "-dec.wav");
  ASSERT_FALSE(expected.empty());

  plain_wave w;
  ASSERT_TRUE(w.load((base + "-ima.wav").c_str()));
  ASSERT_NE(dynamic_cast<libwave::adpcm_t*>(w.m_decoder), nullptr);
  // A huge rate in the image keeps the decoder's wait for the sound short.
  for (int i = 24; i < 28; ++i) w.m_image[i] = 0xff;
  w.m_stop = false;
  recording_sink sink(&w);
  ASSERT_TRUE(w.m_decoder->decoding(&sink));
  ASSERT_EQ(sink.m_sends.size(), 1u);
  const std::vector<short> ours = sink.samples();
  ASSERT_EQ(ours.size(), expected.size());
  std::size_t first_difference = ours.size();
  for (std::size_t i = 0; i < ours.size() && first_difference == ours.size(); ++i)
    if (ours[i] != expected[i]) first_difference = i;
  EXPECT_EQ(first_difference, ours.size()) << "first differing sample";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SoxPeer,
    ::testing::Values(signal_case{"mono_tones", 1, 22050, "0.4 sine 440 sine 1234"},
                      // Full-scale square edges drive the steps to the top of the table and clamp.
                      signal_case{"mono_square", 1, 8000, "0.3 square 150 gain -0.1"},
                      signal_case{"mono_noise", 1, 44100, "0.25 whitenoise"},
                      signal_case{"stereo_sweep", 2, 44100, "0.3 sine 200-5000 sine 3000-100"},
                      signal_case{"stereo_noise", 2, 11025, "0.5 pinknoise brownnoise"}),
    [](const ::testing::TestParamInfo<signal_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace audio_test
