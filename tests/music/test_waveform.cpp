// The waveform summary of a file whose samples are known: one second of
// silence, then one second of a 0.5 sine in the left channel only and -0.25
// DC in the right.
#include <gtest/gtest.h>

#include <cmath>

#include "hokuva/music/waveform.h"
#include "hokuva/music/waveform_cache.h"
#include "music_tracks.h"
#include "test_support/run_program.h"

namespace {

// Writes the file into dir and returns its path; ffmpeg picks the format from the extension in
// name, and -y replaces a file already there. The inner single quotes are for ffmpeg's filter
// parser, which would otherwise end the filter at the comma in gte(t,1). That term is 0 before 1 s
// and 1 from then on, which switches both channels on together.
std::string known_waveform(const std::filesystem::path& dir, const char* name) {
  const auto path = dir / name;
  const auto r = test_support::run_program(
      "ffmpeg",
      {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "aevalsrc='gte(t,1)*0.5*sin(2*PI*100*t)|-0.25*gte(t,1)':s=48000:d=2", path.string()},
      dir);
  // ASSERT can't be used in a function that returns a value, so a failed run is reported here and
  // the path is still returned.
  EXPECT_EQ(r.status, 0) << r.err;
  return path.string();
}

TEST(Waveform, BucketsHoldTheirSamplesRange) {
  const auto dir = music_test::testdir();
  for (const char* name : {"known.wav", "known.flac"}) {
    SCOPED_TRACE(name);
    std::vector<hokuva::waveform_bucket_t> w;
    // Four buckets over 2 s are half a second each, so 0 and 1 hold only silence and 2 and 3 only
    // the tone.
    ASSERT_TRUE(hokuva::summarise_waveform(known_waveform(dir, name), 4, w));
    ASSERT_EQ(w.size(), 4u);
    for (std::size_t b : {0u, 1u}) {
      EXPECT_NEAR(w[b].low, 0, 1e-4);
      EXPECT_NEAR(w[b].high, 0, 1e-4);
      EXPECT_NEAR(w[b].rms, 0, 1e-4);
    }
    for (std::size_t b : {2u, 3u}) {
      // The range covers the channels one by one: the left reaches -0.5 and 0.5, while the mono
      // mix would only span -0.375 to 0.125. Only the RMS is taken from the mix, about 0.217.
      EXPECT_NEAR(w[b].low, -0.5, 0.01);
      EXPECT_NEAR(w[b].high, 0.5, 0.01);
      // The mono mix: 0.25 sin - 0.125, whose RMS is sqrt(0.25^2/2 + 0.125^2).
      EXPECT_NEAR(w[b].rms, std::sqrt(0.03125 + 0.015625), 0.005);
    }
  }
}

// Two seconds at 48000 Hz are 96000 frames, fewer than the 200000 buckets asked for, yet the
// result has the full count. Zero buckets and an absent file are refused, and the reasons go to
// stderr, so the capture has to start before those calls.
TEST(Waveform, MoreBucketsThanFramesAndBadInput) {
  const auto dir = music_test::testdir();
  std::vector<hokuva::waveform_bucket_t> w;
  ASSERT_TRUE(hokuva::summarise_waveform(known_waveform(dir, "k.wav"), 200000, w));
  EXPECT_EQ(w.size(), 200000u);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::summarise_waveform(known_waveform(dir, "k2.wav"), 0, w));
  EXPECT_FALSE(hokuva::summarise_waveform((dir / "missing.wav").string(), 10, w));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("at least one bucket"), std::string::npos) << err;
  EXPECT_NE(err.find("missing.wav"), std::string::npos) << err;
}

}  // namespace

namespace {

// The summary is kept beside the script and worked out again only for other
// music: the second opening decodes nothing, whatever the track's length.
TEST(WaveformCache, IsSummarisedOnceAndAgainOnlyForOtherMusic) {
  const auto dir = music_test::testdir();
  const std::string music = known_waveform(dir, "cached.wav");
  const std::string cache = hokuva::waveform_path_for((dir / "s.show.toml").string());
  EXPECT_EQ(cache, (dir / "s.show.wave").string());
  int summaries = 0;
  // Wraps the real summariser to count its calls, which shows whether a result came from the cache
  // or from decoding.
  const hokuva::waveform_summariser_t counting = [&](const std::string& m, std::size_t n,
                                                     std::vector<hokuva::waveform_bucket_t>& out) {
    ++summaries;
    return hokuva::summarise_waveform(m, n, out);
  };
  std::vector<hokuva::waveform_bucket_t> first, second, other;
  ASSERT_TRUE(hokuva::load_or_summarise_waveform(music, cache, 4, first, counting));
  ASSERT_TRUE(hokuva::load_or_summarise_waveform(music, cache, 4, second, counting));
  EXPECT_EQ(summaries, 1) << "the second opening reads the cache";
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(second[i].low, first[i].low, 1e-6);
    EXPECT_NEAR(second[i].high, first[i].high, 1e-6);
    EXPECT_NEAR(second[i].rms, first[i].rms, 1e-6);
  }
  // This call also leaves a summary of 8 buckets in the cache, so the last call, again with 8,
  // differs from it in the music alone.
  ASSERT_TRUE(hokuva::load_or_summarise_waveform(music, cache, 8, other, counting));
  EXPECT_EQ(summaries, 2) << "another bucket count";
  // Overwrites the same path with 3 s of another tone, so a cache that went by the file name alone
  // would fail here.
  const auto r = test_support::run_program("sox", {"-n", "-r", "48000", "-c", "2", music, "synth", "3", "sine", "200"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(hokuva::load_or_summarise_waveform(music, cache, 8, other, counting));
  EXPECT_EQ(summaries, 3) << "other music";
}

}  // namespace
