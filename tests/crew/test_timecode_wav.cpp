// The soundtrack file: libltc's decoder reads the timecode channel back
// from the written file, sox reads the file's format, the music channel
// carries the music from show time 0 on.
#include <gtest/gtest.h>
#include <ltc.h>

#include <cmath>

#include "hokuva/crew/timecode.h"
#include "hokuva/crew/timecode_wav.h"
#include "sample_plan.h"
#include "wav_file.h"

namespace {

using namespace hokuva;

// The first frame libltc reads from the first second of a 25 fps timecode
// channel at 48 kHz, and its time; false when it reads none.
bool first_ltc_frame(std::vector<float>& channel, LTCFrameExt& frame, SMPTETimecode& time) {
  LTCDecoder* decoder = ltc_decoder_create(48000 / 25, 16);
  ltc_decoder_write_float(decoder, channel.data(), 48000, 0);
  const bool read = ltc_decoder_read(decoder, &frame) != 0;
  if (read) ltc_frame_to_time(&time, &frame.ltc, 0);
  ltc_decoder_free(decoder);
  return read;
}

// One run of the round trip. m_name ends up in both the scratch directory and the test's name, so
// it must be unique and hold only letters, digits and underscores. m_timecode_channel must be 0 or
// 1.
struct wav_case_t {
  const char* m_name;
  double m_fps;
  wav_sample_t m_format;
  int m_timecode_channel;
};

class timecode_wav : public testing::TestWithParam<wav_case_t> {};

// Writes a soundtrack, decodes its timecode with libltc and compares each label with the place in
// the file where its frame was found. The labels count from the start of the file, not of the
// show, so a label read at show time 0 says ten seconds.
TEST_P(timecode_wav, decodes_to_show_time_plus_lead_in_across_the_show) {
  const wav_case_t& c = GetParam();
  const auto dir = crew_test::scratch_dir(std::string("wav_") + c.m_name);
  const std::string music_path = (dir / "music.wav").string();
  // Music shorter than the show: the channel goes quiet after it.
  auto made = test_support::run_program(
      "sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", music_path, "synth", "15", "sine", "440", "vol", "0.5"}, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  crew_test::wav_data_t music;
  ASSERT_TRUE(crew_test::read_wav(music_path, music));

  crew_show_t show;
  show.m_duration_s = 20;
  show.m_fps = c.m_fps;
  // The lead-in keeps the value timecode_wav_of gives it; the length and silence checks below
  // count on that being 10 s.
  timecode_wav_t settings = timecode_wav_of(show);
  settings.m_format = c.m_format;
  settings.m_timecode_channel = c.m_timecode_channel;
  const std::string path = (dir / "soundtrack.wav").string();
  ASSERT_TRUE(write_timecode_wav(path, settings, music.m_samples[0]));

  // sox reads what was written as two channels at 48 kHz.
  auto channels = test_support::run_program("soxi", {"-c", path}, dir);
  auto rate = test_support::run_program("soxi", {"-r", path}, dir);
  auto encoding = test_support::run_program("soxi", {"-e", path}, dir);
  EXPECT_EQ(channels.out, "2\n");
  EXPECT_EQ(rate.out, "48000\n");
  EXPECT_EQ(encoding.out, c.m_format == wav_sample_t::float32 ? "Floating Point PCM\n" : "Signed Integer PCM\n");

  crew_test::wav_data_t wav;
  ASSERT_TRUE(crew_test::read_wav(path, wav));
  ASSERT_EQ(wav.m_channels, 2);
  // 10 s of lead-in and 20 s of show: 1,440,000 samples in each channel. The 15 s of music do not
  // shorten the file.
  ASSERT_EQ(wav.m_samples[0].size(), 30u * 48000u);
  const std::vector<float>& code = wav.m_samples[c.m_timecode_channel];
  const std::vector<float>& mix = wav.m_samples[1 - c.m_timecode_channel];

  const double fps = timecode_frames_per_second(c.m_fps);
  // The decoder wants the samples per timecode frame as a first guess, 1920 at 25 fps, and room
  // for 64 decoded frames.
  LTCDecoder* decoder = ltc_decoder_create(static_cast<int>(48000 / fps), 64);
  ASSERT_NE(decoder, nullptr);
  std::vector<float> chunk;
  size_t frames = 0;
  double worst = 0;
  int drop_flags = 0;
  // Pieces of 0.1 s hold about three frames at these rates. The inner loop empties the queue after
  // each piece, so it stays far below its 64 places.
  for (size_t at = 0; at < code.size(); at += 4800) {
    chunk.assign(code.begin() + at, code.begin() + std::min(code.size(), at + 4800));
    // Passing the piece's position makes off_start count from the start of the file instead of the
    // start of the piece.
    ltc_decoder_write_float(decoder, chunk.data(), chunk.size(), static_cast<ltc_off_t>(at));
    LTCFrameExt frame;
    while (ltc_decoder_read(decoder, &frame)) {
      SMPTETimecode stime;
      ltc_frame_to_time(&stime, &frame.ltc, 0);
      const timecode_t label{stime.hours, stime.mins, stime.secs, stime.frame};
      // The label becomes a frame number, then seconds. At 25 fps, 00:00:10:05 is frame 255, or
      // 10.2 s.
      const double decoded = frame_of_timecode(label, c.m_fps) / fps;
      // The sample where the frame starts is at (file time) = show time + lead-in.
      const double file_time = static_cast<double>(frame.off_start) / 48000.0;
      worst = std::max(worst, std::fabs(decoded - file_time));
      drop_flags += frame.ltc.dfbit;
      ++frames;
    }
  }
  ltc_decoder_free(decoder);
  const size_t expected = static_cast<size_t>(30 * fps);
  // The decoder may miss up to two frames, for instance while it locks on, and may find one extra.
  // At 25 fps, 748 to 751 frames pass for the 750 expected.
  EXPECT_GE(frames + 2, expected);
  EXPECT_LE(frames, expected + 1);
  EXPECT_LE(worst, 1.0 / fps) << "worst offset " << worst << " s";
  // Of these rates only 29.97 uses drop-frame labels, so its frames must carry the flag and those
  // of the other rates must not.
  EXPECT_EQ(drop_flags > 0, std::fabs(c.m_fps - 29.97) < 0.01);

  // Music: silent through the lead-in, the music from show time 0, silent after it.
  const float step = c.m_format == wav_sample_t::float32 ? 1e-6f : 2.0f / 32768;
  // The stride of 7 keeps the loops short and still meets the 440 Hz sine at many points of its
  // wave.
  for (size_t i = 0; i < 10 * 48000; i += 7) ASSERT_EQ(mix[i], 0.0f) << i;
  for (size_t i = 0; i < music.m_samples[0].size(); i += 7)
    ASSERT_NEAR(mix[10 * 48000 + i], music.m_samples[0][i], step) << i;
  // Starts ten samples after the music's end at 25 s, leaving a small margin at the edge.
  for (size_t i = (10 + 15) * 48000 + 10; i < mix.size(); i += 7) ASSERT_EQ(mix[i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(rates, timecode_wav,
                         testing::Values(wav_case_t{"fps25_int16", 25, wav_sample_t::int16, 0},
                                         wav_case_t{"fps30_float", 30, wav_sample_t::float32, 1},
                                         wav_case_t{"fps30_int16", 30, wav_sample_t::int16, 0},
                                         wav_case_t{"fps24_float", 24, wav_sample_t::float32, 0},
                                         wav_case_t{"fps2997_int16", 29.97, wav_sample_t::int16, 0}),
                         [](const auto& info) { return std::string(info.param.m_name); });

TEST(timecode_wav, a_reader_given_piece_by_piece_and_a_start_hour) {
  const auto dir = crew_test::scratch_dir("wav_reader");
  timecode_wav_t settings;
  settings.m_fps = 25;
  settings.m_duration_s = 3;
  settings.m_lead_in_s = 2;
  settings.m_start_hour = 1;
  size_t given = 0;
  std::vector<size_t> asks;
  const std::string path = (dir / "soundtrack.wav").string();
  ASSERT_TRUE(write_timecode_wav(path, settings, [&](float* out, size_t count) {
    asks.push_back(count);
    for (size_t i = 0; i < count; ++i) out[i] = 0.25f;
    given += count;
    return count;
  }));
  EXPECT_EQ(given, 3u * 48000u);
  EXPECT_GT(asks.size(), 10u);
  crew_test::wav_data_t wav;
  ASSERT_TRUE(crew_test::read_wav(path, wav));
  EXPECT_EQ(wav.m_samples[1][2 * 48000 - 1], 0.0f);
  EXPECT_NEAR(wav.m_samples[1][2 * 48000], 0.25f, 1e-4);

  LTCFrameExt frame;
  SMPTETimecode stime;
  ASSERT_TRUE(first_ltc_frame(wav.m_samples[0], frame, stime));
  // The first hour is 1, and the label still follows the file's clock.
  EXPECT_EQ(stime.hours, 1);
  const timecode_t label{stime.hours, stime.mins, stime.secs, stime.frame};
  EXPECT_NEAR(frame_of_timecode(label, 25) / 25.0 - 3600, frame.off_start / 48000.0, 1.0 / 25);
}

TEST(timecode_wav, refuses_a_rate_it_cannot_label) {
  const auto dir = crew_test::scratch_dir("wav_refused");
  timecode_wav_t settings;
  settings.m_fps = 50;
  settings.m_duration_s = 1;
  testing::internal::CaptureStderr();
  // The refusal must show as a false return and a message; the capture has to begin before the
  // call and is ended by reading it.
  EXPECT_FALSE(write_timecode_wav((dir / "x.wav").string(), settings, music_reader_t{}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a supported rate"), std::string::npos);
}

}  // namespace

namespace {

// Past 4 GB a WAV file's 32-bit sizes end: the file is RF64 instead. The
// switch is forced low here so that a short file shows it; sox reads it back
// and libltc decodes the timecode from what sox read.
TEST(timecode_wav, a_file_past_what_wav_sizes_hold_is_written_as_rf64) {
  const auto dir = crew_test::scratch_dir("wav_rf64");
  for (const wav_sample_t format : {wav_sample_t::int16, wav_sample_t::float32}) {
    timecode_wav_t settings;
    settings.m_fps = 25;
    settings.m_duration_s = 2;
    settings.m_lead_in_s = 1;
    settings.m_format = format;
    settings.m_rf64_above = 1000;
    const std::string path = (dir / "long.wav").string(), plain = (dir / "plain.wav").string();
    ASSERT_TRUE(write_timecode_wav(path, settings, music_reader_t{}));
    const std::string bytes = test_support::read_file(path);
    ASSERT_EQ(bytes.substr(0, 4), "RF64");
    EXPECT_EQ(bytes.substr(12, 4), "ds64");
    EXPECT_EQ(crew_test::le(bytes, 4, 4), 0xffffffffu);
    const std::size_t sample_bytes = format == wav_sample_t::float32 ? 4 : 2;
    const std::uint64_t data = std::uint64_t(3) * 48000 * 2 * sample_bytes;
    EXPECT_EQ(crew_test::le(bytes, 28, 4), data) << "the data size in ds64, low half";
    const std::size_t header = format == wav_sample_t::float32 ? 94 : 80;
    EXPECT_EQ(bytes.size(), header + data);
    EXPECT_EQ(crew_test::le(bytes, 20, 4), bytes.size() - 8) << "the RIFF size in ds64, low half";

    const auto converted = test_support::run_program("sox", {path, "-e", "signed-integer", "-b", "16", plain}, dir);
    ASSERT_EQ(converted.status, 0) << converted.err;
    crew_test::wav_data_t wav;
    ASSERT_TRUE(crew_test::read_wav(plain, wav));
    ASSERT_EQ(wav.m_samples.size(), 2u);
    EXPECT_EQ(wav.m_samples[0].size(), 3u * 48000u);
    LTCFrameExt frame;
    SMPTETimecode stime;
    ASSERT_TRUE(first_ltc_frame(wav.m_samples[0], frame, stime));
    EXPECT_EQ(stime.hours, 0);
    EXPECT_EQ(stime.secs, 0);
  }
}

// An hour of lead-in and more than 2,796 s in all was refused before a
// byte was written; now only the disk says no (/dev/full fails every write,
// so the test writes nothing).
TEST(timecode_wav, an_hour_of_lead_in_is_no_longer_refused_and_a_full_disk_is_reported) {
  timecode_wav_t settings;
  settings.m_lead_in_s = 3600;
  settings.m_duration_s = 600;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_timecode_wav("/dev/full", settings, music_reader_t{}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "/dev/full: the timecode file could not be written: No space left on device\n");
}

}  // namespace
