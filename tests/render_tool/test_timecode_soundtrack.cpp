// The soundtrack of a timecode-locked show, as hokuva-render writes it from
// a script: the right channel decodes with libltc to lead-in + show time
// within a frame from the first sample to the last, the left carries the
// music from show time 0 on; a video's sound carries the same timecode.
#include <ltc.h>

#include <cmath>
#include <cstring>

#include "hokuva/crew/timecode.h"
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

const char* s_script = R"([show]
title = "Timecode"
music = "music.wav"
timecode = { fps = 25, lead_in = 5 }

[site]
[[site.position]]
name = "B1"
at = [0, 0]

[[cue]]
at = 6
effect = "peony"
position = "B1"

[[cue]]
at = 9
effect = "willow"
position = "B1"
)";

std::vector<float> read_floats(const fs::path& path) {
  const std::string bytes = test_support::read_file(path);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

struct decoded_t {
  std::size_t frames = 0;
  double worst = 0.0;  // seconds between a frame's label and where it starts
  double first = -1.0, last = -1.0;  // labels, seconds
};

// Every frame of the timecode in `code` (48 kHz), its label against the
// time of the sample it starts at, plus `offset`.
decoded_t decode(const std::vector<float>& code, double fps, double offset = 0.0) {
  const double rate = hokuva::timecode_frames_per_second(fps);
  decoded_t d;
  LTCDecoder* decoder = ltc_decoder_create(static_cast<int>(48000 / rate), 32);
  std::vector<float> chunk;
  for (std::size_t at = 0; at < code.size(); at += 4800) {
    chunk.assign(code.begin() + static_cast<long>(at), code.begin() + static_cast<long>(std::min(code.size(), at + 4800)));
    ltc_decoder_write_float(decoder, chunk.data(), chunk.size(), static_cast<ltc_off_t>(at));
    LTCFrameExt frame;
    while (ltc_decoder_read(decoder, &frame)) {
      SMPTETimecode t;
      ltc_frame_to_time(&t, &frame.ltc, 0);
      const double label = hokuva::frame_of_timecode({t.hours, t.mins, t.secs, t.frame}, fps) / rate;
      d.worst = std::max(d.worst, std::fabs(label - offset - static_cast<double>(frame.off_start) / 48000.0));
      if (d.first < 0) d.first = label;
      d.last = label;
      ++d.frames;
    }
  }
  ltc_decoder_free(decoder);
  return d;
}

double level(const std::vector<float>& samples, double from_s, double to_s) {
  double sum = 0.0;
  const std::size_t a = static_cast<std::size_t>(from_s * 48000), b = static_cast<std::size_t>(to_s * 48000);
  for (std::size_t i = a; i < b && i < samples.size(); ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

struct wav_case_t {
  const char* name;
  std::vector<std::string> options;
  double fps;
};

class TimecodeSoundtrack : public ::testing::TestWithParam<wav_case_t> {};

TEST_P(TimecodeSoundtrack, RightChannelDecodesToLeadInPlusShowTimeAndTheMusicIsOnTheLeft) {
  const wav_case_t& c = GetParam();
  const fs::path dir = testdir();
  std::ofstream(dir / "show.show.toml") << s_script;
  ASSERT_EQ(run_in(dir, "sox -n -r 48000 -c 2 music.wav synth 8 sine 440 vol 0.5").status, 0);
  std::vector<std::string> args{"show.show.toml", "-o", "show.wav", "--quiet"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const run_t run = render(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;

  // sox, not our own reader, takes the file apart.
  ASSERT_EQ(run_in(dir, "soxi -c show.wav").out, "2\n");
  ASSERT_EQ(run_in(dir, "sox show.wav -t f32 -e floating-point left.raw remix 1").status, 0);
  ASSERT_EQ(run_in(dir, "sox show.wav -t f32 -e floating-point right.raw remix 2").status, 0);
  const std::vector<float> music = read_floats(dir / "left.raw"), code = read_floats(dir / "right.raw");
  ASSERT_EQ(music.size(), code.size());
  const double seconds = static_cast<double>(code.size()) / 48000.0;
  ASSERT_GT(seconds, 5.0 + 9.0) << "the lead-in and the show past its last burst";

  const decoded_t d = decode(code, c.fps);
  const double frame = 1.0 / hokuva::timecode_frames_per_second(c.fps);
  EXPECT_LE(d.worst, frame) << "worst offset " << d.worst << " s";
  EXPECT_LE(d.first, frame) << "the file starts at 00:00:00:00, the lead-in before show time 0";
  // (A last label exactly two frames before the end passes: 1e-6 s of
  // rounding in the frame's length.)
  EXPECT_GE(d.last, seconds - 2 * frame - 1e-6) << "timecode to the end";
  EXPECT_GE(d.frames + 2, static_cast<std::size_t>(seconds / frame));

  // The music: silent through the 5 s lead-in, the sine for its 8 s, then silence.
  EXPECT_EQ(level(music, 0.0, 4.99), 0.0);
  EXPECT_GT(level(music, 5.1, 12.9), 0.2);
  EXPECT_EQ(level(music, 13.1, seconds), 0.0);
}

INSTANTIATE_TEST_SUITE_P(rates, TimecodeSoundtrack,
                         ::testing::Values(wav_case_t{"ScriptsRate", {}, 25.0},
                                           wav_case_t{"DropFrame", {"--timecode", "29.97"}, 29.97},
                                           wav_case_t{"Thirty", {"--timecode", "30"}, 30.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimecodeSoundtrack, VideoCarriesTheTimecodeOnItsRightChannel) {
  const fs::path dir = testdir();
  std::ofstream(dir / "show.show.toml") << s_script;
  ASSERT_EQ(run_in(dir, "sox -n -r 48000 -c 2 music.wav synth 8 sine 440 vol 0.5").status, 0);
  const run_t run = render(dir, {"show.show.toml", "-o", "show.mkv", "--timecode", "30", "--size", "64x36",
                                 "--fps", "10", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run_in(dir, "ffmpeg -v error -i show.mkv -map 0:a -af pan='mono|c0=c1' -ar 48000 -f f32le right.raw")
                .status,
            0);
  const std::vector<float> code = read_floats(dir / "right.raw");
  // The video starts at show time 0, so its timecode at the 5 s lead-in,
  // and each label is lead-in + its sample's time (the codec's delay is
  // well within a frame).
  const decoded_t d = decode(code, 30.0, 5.0);
  ASSERT_GT(d.frames, 100u);
  EXPECT_NEAR(d.first, 5.0, 1.0 / 30);
  EXPECT_LE(d.worst, 1.0 / 30) << "worst offset " << d.worst << " s";
  EXPECT_GE(d.frames + 2, static_cast<std::size_t>(code.size() / 1600));
}

// Music that goes on after the last star: the soundtrack carries all of it
// (and timecode under it), from music_start on; --to still cuts it.
TEST(TimecodeSoundtrack, RunsToTheEndOfTheMusic) {
  const fs::path dir = testdir();
  std::string script = s_script;
  script.insert(script.find("timecode ="), "music_start = 2\n");
  std::ofstream(dir / "show.show.toml") << script;
  ASSERT_EQ(run_in(dir, "sox -n -r 48000 -c 2 music.wav synth 30 sine 440 vol 0.5").status, 0);
  const run_t run = render(dir, {"show.show.toml", "-o", "show.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("5 s of lead-in and 32 s of show"), std::string::npos) << run.err;
  ASSERT_EQ(run_in(dir, "sox show.wav -t f32 -e floating-point left.raw remix 1").status, 0);
  ASSERT_EQ(run_in(dir, "sox show.wav -t f32 -e floating-point right.raw remix 2").status, 0);
  const std::vector<float> music = read_floats(dir / "left.raw"), code = read_floats(dir / "right.raw");
  EXPECT_NEAR(static_cast<double>(music.size()) / 48000.0, 5.0 + 2.0 + 30.0, 0.05);
  EXPECT_EQ(level(music, 0.0, 6.99), 0.0) << "lead-in, then the show's first 2 s before the music";
  EXPECT_GT(level(music, 7.1, 36.9), 0.2) << "the music to its end";
  const decoded_t d = decode(code, 25.0);
  EXPECT_GE(d.last, 37.0 - 2.0 / 25) << "timecode to the end of the music";

  const run_t cut = render(dir, {"show.show.toml", "-o", "cut.wav", "--to", "12", "--quiet"});
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(run_in(dir, "soxi -D cut.wav").out.substr(0, 5), "17.00");
}

TEST(TimecodeSoundtrack, RefusesWhatAWavCannotHold) {
  const fs::path dir = testdir();
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"susuki", "-o", "show.wav", "--at", "1"}, "takes no --at or --from"},
      {{"susuki", "-o", "show.wav", "--from", "1"}, "takes no --at or --from"},
      {{"susuki", "-o", "f.png", "--at", "1", "--timecode", "30"}, "--timecode goes with a video"},
      {{"susuki", "-o", "show.wav", "--timecode", "29"}, "expects 24, 25, 29.97 or 30"},
  };
  for (const auto& c : cases) {
    const run_t run = render(dir, c.args);
    EXPECT_NE(run.status, 0) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "show.wav"));
  }
}

}  // namespace
