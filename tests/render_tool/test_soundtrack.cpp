// The parts of a render on their own: the sound track, the sound file
// decoder, the times taken from a show and the plan of frames.
#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/sample.h"
#include "libwave/decoder.h"
#include "libwave/decode_all.h"
#include "render.h"
#include "render_tool_support.h"
#include "show_input.h"
#include "soundtrack.h"

namespace {

using namespace render_tool_test;

TEST(Soundtrack, EachSoundStartsOnTheSampleOfItsShowTime) {
  const std::vector<float> sound = {1.0f, -1.0f, 0.5f, -0.5f};  // two stereo frames
  // The track starts at show time 1.0 and is asked for from frame 0, 12 frames long, at 8 frames a
  // second. The sound at 1.5 lands on frame (1.5 - 1.0) * 8 = 4, which is float 8 because left and
  // right alternate.
  const std::vector<float> track = hokuva_render::mix_track(sound, {1.0, 1.5, 1.5}, 1.0, 0, 12, 8);
  std::vector<float> expected(24, 0.0f);
  expected[0] = 1.0f, expected[1] = -1.0f, expected[2] = 0.5f, expected[3] = -0.5f;
  // frame 4 at 8 frames a second; two sounds together add up
  expected[8] = 2.0f, expected[9] = -2.0f, expected[10] = 1.0f, expected[11] = -1.0f;
  EXPECT_EQ(track, expected);
  // a piece of the track is that part of the whole
  EXPECT_EQ(hokuva_render::mix_track(sound, {1.0, 1.5, 1.5}, 1.0, 3, 3, 8),
            std::vector<float>(expected.begin() + 6, expected.begin() + 12));
}

TEST(Soundtrack, ASoundThatBeganBeforeTheFirstFrameIsHeardFromItsMiddleAndOneAfterTheEndNotAtAll) {
  const std::vector<float> sound = {1, 1, 2, 2, 3, 3};
  // At 4 frames a second, -0.25 s is frame -1, so the pair 1, 1 is lost and 2, 2 falls on frame 0.
  // The sound at 1.0 s would start on frame 4, just past the last frame, 3.
  const std::vector<float> track = hokuva_render::mix_track(sound, {-0.25, 1.0}, 0.0, 0, 4, 4);
  EXPECT_EQ(track, (std::vector<float>{2, 2, 3, 3, 0, 0, 0, 0}));
}

// 3 s at 1000 frames a second, with a loud finale from 1 s to 1.2 s.
std::vector<float> finale_track() {
  std::vector<float> track(2 * 3000, 0.0f);
  for (std::size_t n = 0; n < 3000; ++n) {
    const float s = std::sin(static_cast<float>(n) * 0.3f);
    // The finale is far over the 0.98 ceiling used below and the rest well under it, so only the
    // finale calls for a lower gain.
    const float level = n >= 1000 && n < 1200 ? 8.0f : 0.5f;
    track[2 * n] = level * s;
    // The channels are exact opposites: a limiter that judged their sum would hear silence and let
    // the finale through.
    track[2 * n + 1] = -level * s;
  }
  return track;
}

TEST(Soundtrack, TheLimiterKeepsEveryPeakUnderTheCeilingAndLeavesQuietPartsAlone) {
  std::vector<float> track = finale_track();
  const std::vector<float> before = track;
  hokuva_render::limiter_t limiter(1000, 0.98f);
  // The count is in stereo frames, not floats: 6000 floats are 3000 frames, so here the whole
  // track is finished in one call.
  limiter.limit(track, track.size() / 2);
  float peak = 0.0f;
  for (float s : track) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, 0.98f);
  // A lower bound as well, since a limiter that muted the finale would also stay under the
  // ceiling.
  EXPECT_GT(peak, 0.9f);
  // Far from the loud part the sound is untouched; after it the gain comes
  // back smoothly instead of jumping.
  for (std::size_t i = 0; i < 2 * 900; ++i) EXPECT_EQ(track[i], before[i]);
  for (std::size_t i = 2 * 2500; i < track.size(); ++i) EXPECT_EQ(track[i], before[i]);
}

TEST(Soundtrack, TheTrackMadePieceByPieceIsTheTrackMadeAtOnce) {
  std::vector<float> whole = finale_track();
  hokuva_render::limiter_t at_once(1000, 0.98f);
  at_once.limit(whole, whole.size() / 2);
  const std::vector<float> track = finale_track();
  // One limiter serves all the pieces, in order, because the gain at the start of a piece depends
  // on what came before it.
  hokuva_render::limiter_t pieces(1000, 0.98f);
  std::vector<float> joined;
  // 33 does not divide 3000, so the last piece is a short one: it starts at frame 2970 and keeps
  // 30.
  for (std::size_t first = 0; first < 3000; first += 33) {
    const std::size_t keep = std::min<std::size_t>(33, 3000 - first);
    // The limiter sees the kept frames and its lookahead after them, so that it can prepare for a
    // peak in the next piece. Near the end the window shrinks to what is left.
    const std::size_t window = std::min(keep + pieces.lookahead(), 3000 - first);
    // Cut from the unlimited track each time: the lookahead frames come round again as kept frames
    // of a later piece and must not have been limited already.
    std::vector<float> piece(track.begin() + 2 * first, track.begin() + 2 * (first + window));
    pieces.limit(piece, keep);
    joined.insert(joined.end(), piece.begin(), piece.begin() + 2 * keep);
  }
  // Exact equality, so a seam between pieces may not change even the rounding of a sample.
  EXPECT_EQ(joined, whole);
}

// The 16 bytes of format fields common to the files written here; the ADPCM test adds its extra
// fields after them.
void put_format(std::ofstream& out, unsigned tag, unsigned channels, unsigned rate, unsigned align, unsigned bits) {
  put16(out, tag);
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * align);
  put16(out, align);
  put16(out, bits);
}

TEST(DecodeAll, ReadsPcmOfEveryWidthAndFloatToTheSameLevels) {
  const fs::path dir = testdir();
  struct case_t {
    const char* name;
    unsigned tag, bits;
    std::vector<unsigned char> bytes;  // the samples 0, +half, -half
  };
  const case_t cases[] = {
      {"8-bit", 1, 8, {128, 192, 64}},
      {"16-bit", 1, 16, {0, 0, 0x00, 0x40, 0x00, 0xc0}},
      {"24-bit", 1, 24, {0, 0, 0, 0, 0, 0x40, 0, 0, 0xc0}},
      {"32-bit", 1, 32, {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0xc0}},
      {"float", 3, 32, {0, 0, 0, 0, 0, 0, 0, 0x3f, 0, 0, 0, 0xbf}},
  };
  for (const case_t& c : cases) {
    const fs::path path = dir / (std::string(c.name) + ".wav");
    {
      // The stream lives in a block of its own so that it is closed, and its bytes written out,
      // before the decoder opens the file.
      std::ofstream out(path, std::ios::binary);
      out << "RIFF";
      // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
      // the data header make 36.
      put32(out, 36 + static_cast<unsigned>(c.bytes.size()));
      out << "WAVEfmt ";
      put32(out, 16);
      put_format(out, c.tag, 1, 8000, c.bits / 8, c.bits);
      out << "data";
      put32(out, static_cast<unsigned>(c.bytes.size()));
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    libwave::decoded_sound_t sound;
    std::string reason;
    ASSERT_TRUE(libwave::decode_all(path.c_str(), sound, reason)) << c.name << ": " << reason;
    EXPECT_EQ(sound.channels, 1u);
    EXPECT_EQ(sound.rate, 8000u);
    EXPECT_EQ(sound.samples, (std::vector<float>{0.0f, 0.5f, -0.5f})) << c.name;
  }
}

TEST(DecodeAll, ExpandsImaAdpcmLikeThePlaybackDecoder) {
  const fs::path dir = testdir();
  const fs::path path = dir / "adpcm.wav";
  // One block of 8 bytes: header (sample 100, index 0), then 4 bytes of nibbles.
  const unsigned char block[] = {100, 0, 0, 0, 0x07, 0xf0, 0x12, 0x88};
  {
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // Four more than for the PCM files, as the format chunk here is 20 bytes long instead of 16.
    put32(out, 40 + sizeof block);
    out << "WAVEfmt ";
    put32(out, 20);
    put_format(out, 0x11, 1, 8000, sizeof block, 4);
    // Two bytes of extra format data follow, holding the samples in a block: one from the header
    // and two from each of the 4 nibble bytes, 9 in all.
    put16(out, 2);
    put16(out, 9);
    out << "data";
    put32(out, sizeof block);
    out.write(reinterpret_cast<const char*>(block), sizeof block);
  }
  libwave::decoded_sound_t sound;
  std::string reason;
  ASSERT_TRUE(libwave::decode_all(path.c_str(), sound, reason)) << reason;
  // The same nibbles through the library's own nibble step.
  std::vector<float> expected = {100 / 32768.0f};
  short s = 100;
  unsigned char index = 0;
  // Starts after the 4-byte header, whose sample is already in `expected`. Each byte gives its low
  // nibble first, and `s` carries over from step to step, so the order matters.
  for (std::size_t k = 4; k < sizeof block; ++k) {
    for (const unsigned char nibble : {static_cast<unsigned char>(block[k] & 15), static_cast<unsigned char>(block[k] >> 4)}) {
      libwave::SubDecd(s, index, nibble);
      expected.push_back(s / 32768.0f);
    }
  }
  EXPECT_EQ(sound.samples, expected);
}

TEST(DecodeAll, RefusesFilesThatAreNoSoundWithAReason) {
  const fs::path dir = testdir();
  std::ofstream(dir / "text.wav") << "hello, this is text";
  libwave::decoded_sound_t sound;
  std::string reason;
  // One file opens but has the wrong content, the other does not open at all; each has its own
  // reason, and neither reason names the file.
  EXPECT_FALSE(libwave::decode_all((dir / "text.wav").c_str(), sound, reason));
  EXPECT_EQ(reason, "is not a RIFF/WAVE sound file");
  EXPECT_FALSE(libwave::decode_all((dir / "missing.wav").c_str(), sound, reason));
  EXPECT_EQ(reason, "cannot be read");
}

TEST(ShowTimes, EveryShellSoundsAtItsLaunchAndAtItsBurst) {
  std::vector<hokuva::firework_t> show;
  hokuva::makeminiexhibition(show);
  std::vector<double> expected;
  for (const hokuva::firework_t& f : show) {
    expected.push_back(f.launchtime);
    // Widened before adding, so the sum is made in double; a float sum could round differently and
    // fail the exact comparison.
    expected.push_back(static_cast<double>(f.launchtime) + f.bursttime);
  }
  // The times come back in order of time, not shell by shell: one shell may launch before an
  // earlier one bursts.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hokuva_render::sound_times(show), expected);
}

// The viewer's evaluation announces the same sounds, frame by frame, as the
// exact times say fall into each frame's span.
TEST(ShowTimes, TheEvaluationCountsTheSameSoundsInEachFrameAsTheExactTimes) {
  std::vector<hokuva::firework_t> show;
  hokuva::makerandom(show);
  hokuva::raise_for_playing(show);
  // Taken after the show is raised, from the same shells the evaluator plays.
  const std::vector<double> times = hokuva_render::sound_times(show);
  hokuva::evaluator_t evaluator;
  evaluator.reset(show);
  std::vector<hokuva::primitive_t> points;
  // Before the show's start, so the first frame's span runs from -1 to 0.
  double previous = -1.0;
  unsigned counted = 0;
  for (int i = 0; i <= 30 * 8; ++i) {
    const double t = i / 30.0;
    const unsigned due = evaluator.evaluate(show, static_cast<float>(t), points).sounds;
    // The span includes its start and leaves out its end: a sound exactly at a frame's time counts
    // in the next frame, and none counts twice.
    const auto in_span = std::count_if(times.begin(), times.end(), [&](double e) { return e >= previous && e < t; });
    EXPECT_EQ(due, static_cast<unsigned>(in_span)) << "frame " << i;
    counted += due;
    previous = t;
  }
  // The frames reach 8 s; the equal total shows that no sound was lost or left for later.
  EXPECT_EQ(counted, times.size());
}

TEST(ShowTimes, AVideoRunsToTheLastFrameWithAStarAndNoFurther) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesusuki(show);
  hokuva::raise_for_playing(show);
  const double last = hokuva_render::last_visible_time(show, 0.0, 30);
  hokuva::evaluator_t evaluator;
  evaluator.reset(show);
  std::vector<hokuva::primitive_t> points;
  evaluator.evaluate(show, static_cast<float>(last), points);
  EXPECT_FALSE(points.empty());
  // The same vector is passed again, so its being empty also shows that each evaluation replaces
  // the earlier points.
  evaluator.evaluate(show, static_cast<float>(last + 1.0 / 30), points);
  EXPECT_TRUE(points.empty());
  EXPECT_NEAR(last, 12.25, 1.0 / 30);
}

TEST(Plan, FramesAreCountedFromTheRangeAndTimedByTheirNumber) {
  hokuva_render::options_t options;
  options.from = 1.0;
  options.to = 2.0;
  options.fps = 30;
  hokuva_render::plan_t plan;
  std::string message;
  ASSERT_TRUE(hokuva_render::make_plan(options, hokuva_render::output_kind_t::sequence, {}, plan, message));
  // The end of the range is left out: (2 - 1) * 30 = 30 frames, the last at 1 + 29/30 s and none
  // at 2 s.
  EXPECT_EQ(plan.frames, 30);
  EXPECT_EQ(hokuva_render::frame_time(plan, 0), 1.0f);
  EXPECT_EQ(hokuva_render::frame_time(plan, 29), static_cast<float>(1.0 + 29.0 / 30));
  options.at = 0.5;
  // The same options serve for the still, so the range is cleared to leave `at` as the only time.
  options.from.reset();
  options.to.reset();
  options.trails = true;
  options.fps = 10;
  ASSERT_TRUE(hokuva_render::make_plan(options, hokuva_render::output_kind_t::still, {}, plan, message));
  EXPECT_EQ(plan.frames, 1);
  // a long exposure draws 0, 0.1 ... 0.4 and then 0.5 itself
  EXPECT_EQ(hokuva_render::drawn_frames(plan), 6);
  EXPECT_EQ(hokuva_render::frame_time(plan, 4), 0.4f);
  EXPECT_EQ(hokuva_render::frame_time(plan, 5), 0.5f);
}

TEST(Plan, SequencePatternsNumberTheirFrames) {
  EXPECT_EQ(hokuva_render::sequence_name("dir/frame-%05d.png", 42), "dir/frame-00042.png");
  // A doubled percent sign becomes one in the name, and a number without a width gets no leading
  // zeros.
  EXPECT_EQ(hokuva_render::sequence_name("100%%-%d.png", 7), "100%-7.png");
  EXPECT_TRUE(hokuva_render::is_sequence_pattern("f%d.png"));
  EXPECT_FALSE(hokuva_render::is_sequence_pattern("f.png"));
  // A pattern has room for one frame number only, and it must be a %d kind.
  EXPECT_FALSE(hokuva_render::is_sequence_pattern("f%d-%d.png"));
  EXPECT_FALSE(hokuva_render::is_sequence_pattern("f%s.png"));
}

}  // namespace
