// Videos checked with FFmpeg's own tools: the streams ffprobe finds, a
// decoded frame against the still of the same show time, and the sound's
// onsets against the show's launch and burst times.
#include <cstring>
#include <map>
#include <sstream>

#include "hokuva/show/loadsave.h"
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

// ffprobe's key=value lines for one stream.
std::map<std::string, std::string> probe(const fs::path& dir, const std::string& file, const char* stream) {
  // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
  // figure from the container's header. Dropping the wrappers leaves bare lines such as width=320
  // for the loop below.
  const run_t r = run_in(dir, std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                                  " -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,"
                                  "pix_fmt,sample_rate,channels -of default=noprint_wrappers=1 " + quote(file));
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> fields;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    // Splits at the first '=', so a value may itself hold one; a line without any is skipped.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// The sound decoded by ffmpeg to mono float samples at 48 kHz.
std::vector<float> decoded_sound(const fs::path& dir, const std::string& file) {
  // The pan filter takes the first channel alone instead of mixing the two, so levels measured
  // later are that channel's own. Raw f32le has no header, so the file is samples from its first
  // byte. -y lets a later call in the same folder replace sound.raw.
  const run_t r = run_in(dir, "ffmpeg -v error -y -i " + quote(file) + " -vn -af 'pan=mono|c0=c0' -ar 48000 -f f32le sound.raw");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = test_support::read_file(dir / "sound.raw");
  // Four bytes make one sample, and the division drops an incomplete one at the end. Copying the
  // bytes avoids reading floats through a char pointer; it needs a host that is little-endian like
  // the file.
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  return samples;
}

// The extension does two jobs: it ends the output's file name, which is how a test asks for the
// container, and it names the test case. The codec names are spelled as ffprobe reports them.
struct container_case_t {
  const char* extension;
  const char* video_codec;
  const char* sound_codec;
};

// Cases print as their names.
void PrintTo(const container_case_t& c, std::ostream* os) { *os << c.extension; }

class Videos : public ::testing::TestWithParam<container_case_t> {};

TEST_P(Videos, HoldOneVideoStreamOfTheAskedSizeRateAndLengthAndOneSoundStreamAsLong) {
  const fs::path dir = testdir();
  const std::string out = std::string("show.") + GetParam().extension;
  // 4 s at 25 frames a second make the 100 frames expected in both the summary line and ffprobe's
  // count.
  const run_t r = render(dir, {"susuki", "--to", "4", "--fps", "25", "--size", "320x180", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  // Not a terminal: one summary line and nothing else.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("100 frames"), std::string::npos) << r.err;

  // Not const, because operator[] inserts what is absent: a field ffprobe did not print compares
  // as an empty string and fails its line. The const sound map below uses at(), which throws
  // instead.
  auto video = probe(dir, out, "v");
  EXPECT_EQ(video["codec_name"], GetParam().video_codec);
  EXPECT_EQ(video["width"], "320");
  EXPECT_EQ(video["height"], "180");
  EXPECT_EQ(video["pix_fmt"], "yuv420p");
  EXPECT_EQ(video["r_frame_rate"], "25/1");
  EXPECT_EQ(video["nb_read_frames"], "100");
  const auto sound = probe(dir, out, "a");
  EXPECT_EQ(sound.at("codec_name"), GetParam().sound_codec);
  EXPECT_EQ(sound.at("channels"), "2");
  // 4 s are 192000 samples; the tolerance of 0.05 s, or 2400 samples, leaves room for the padding
  // that sound codecs add in whole blocks.
  const double seconds = decoded_sound(dir, out).size() / 48000.0;
  EXPECT_NEAR(seconds, 4.0, 0.05);
  // ffprobe prints a line for each subtitle stream it finds, so empty output means there is none.
  EXPECT_EQ(run_in(dir, "ffprobe -v error -select_streams s -show_entries stream=index -of csv " + quote(out)).out, "");
}

TEST_P(Videos, AFrameDecodedAtAShowTimeIsCloseToTheStillOfThatTime) {
  const fs::path dir = testdir();
  const std::string out = std::string("show.") + GetParam().extension;
  // At the default 1280x720.
  ASSERT_EQ(render(dir, {"miniexhibition", "--from", "1", "--to", "4", "-o", out}).status, 0);
  // The still must share its show time with the frame picked below. The select filter counts n
  // from 0, so n = 60 is the 61st picture, at 1 + 60 / 30 = 3 s.
  ASSERT_EQ(render(dir, {"miniexhibition", "--at", "3", "-o", "still.png"}).status, 0);
  // Frame 60 at 30 frames a second after show time 1.
  const run_t r = run_in(dir, "ffmpeg -v error -y -i " + quote(out) + " -vf 'select=eq(n\\,60)' -vsync 0 -frames:v 1 decoded.png");
  ASSERT_EQ(r.status, 0) << r.err;
  image_t decoded, still;
  ASSERT_TRUE(read_png(dir / "decoded.png", decoded));
  ASSERT_TRUE(read_png(dir / "still.png", still));
  // The video is lossy and stores colour at reduced resolution, so the two are compared by
  // signal-to-noise ratio and not for equality.
  EXPECT_GT(psnr(decoded, still), 35.0);
  // and is further from the stills of other times
  ASSERT_EQ(render(dir, {"miniexhibition", "--at", "3.5", "-o", "later.png"}).status, 0);
  image_t later;
  ASSERT_TRUE(read_png(dir / "later.png", later));
  // Pictures that share large plain areas can score high whatever their times. Requiring a lower
  // score half a second later shows that the match depends on the time.
  EXPECT_LT(psnr(decoded, later), psnr(decoded, still));
}

INSTANTIATE_TEST_SUITE_P(Containers, Videos,
                         ::testing::Values(container_case_t{"mp4", "h264", "aac"},
                                           container_case_t{"mkv", "h264", "aac"},
                                           container_case_t{"webm", "vp9", "opus"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// Three shells, each launched and burst at times of its own.
std::vector<hokuva::firework_t> spaced_show() {
  std::vector<hokuva::firework_t> show;
  for (const float launch : {0.5f, 2.0f, 3.5f}) {
    hokuva::firework_t f;
    f.launchtime = launch;
    f.velocity = {0.0f, 0.0f, 20.0f};
    // Counted from the launch: 0.5, 2.0 and 3.5 burst at 1.25, 2.75 and 4.25. The six events are
    // thus 0.75 s apart, well over the 100 ms of quiet that onsets() asks for.
    f.bursttime = 0.75f;
    f.size = 1.0f;
    f.drag = 1.0f;
    f.color = {1.0f, 1.0f, 1.0f, 1.0f};
    hokuva::powder_t body{0.0f, 1.0f, 1.0f, {hokuva::film_t{1.0f, f.color, f.color}}};
    f.fires.push_back(hokuva::fire_t{{0.0f, 0.0f, 1.0f}, 5.0f, {body}});
    show.push_back(f);
  }
  return show;
}

// Where a sound begins after 100 ms of quiet, in seconds.
std::vector<double> onsets(const std::vector<float>& samples) {
  const std::size_t window = 96;  // 2 ms
  std::vector<double> found;
  std::size_t quiet = 0;
  // Steps through whole windows only; a shorter remainder at the end is not looked at.
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    double energy = 0.0;
    for (std::size_t i = start; i < start + window; ++i) energy += samples[i] * samples[i];
    const double rms = std::sqrt(energy / window);
    // 4800 samples are 50 quiet windows in a row. The count starts at zero, so a sound in the
    // first 100 ms is not reported. The time given is the window's start, which makes it exact to
    // 2 ms.
    if (rms > 0.05 && quiet * window >= 4800) found.push_back(start / 48000.0);
    // Two thresholds keep a fading tail from counting as new sounds: a window between 0.01 and
    // 0.05 is no onset, yet it ends the run of quiet.
    quiet = rms < 0.01 ? quiet + 1 : 0;
  }
  return found;
}

TEST(VideoSound, OnsetsFallAtTheLaunchAndBurstTimesWithinOneFrame) {
  const fs::path dir = testdir();
  ASSERT_TRUE(hokuva::save((dir / "spaced.txt").c_str(), spaced_show()));
  write_click(dir / "click.wav");
  for (const char* out : {"spaced.mp4", "spaced.mkv", "spaced.webm"}) {
    const run_t r = render(dir, {"spaced.txt", "--sound", "click.wav", "--size", "160x90", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> found = onsets(decoded_sound(dir, out));
    const double expected[] = {0.5, 1.25, 2.0, 2.75, 3.5, 4.25};
    // Must stop the test on a mismatch, since the loop below indexes expected by the number of
    // onsets found.
    ASSERT_EQ(found.size(), std::size(expected)) << out;
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 1.0 / 30) << out << " onset " << i;
  }
}

TEST(VideoSound, TheViewersSoundIsFoundBesideTheProgramWhenTheWorkingFolderHasNone) {
  const fs::path dir = testdir();
  // With a reverb.wav here the test could pass without the search beside the program ever
  // happening.
  ASSERT_FALSE(fs::exists(dir / "reverb.wav"));
  const run_t r = render(dir, {"single", "--to", "2", "--size", "64x64", "-o", "single.mkv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<float> sound = decoded_sound(dir, "single.mkv");
  // The launch at 0 s sounds at once.
  float peak = 0.0f;
  // 4800 samples are the first 0.1 s. The second bound covers a shorter decode; an empty one
  // leaves the peak at 0 and fails.
  for (std::size_t i = 0; i < 4800 && i < sound.size(); ++i) peak = std::max(peak, std::fabs(sound[i]));
  EXPECT_GT(peak, 0.01f);
}

TEST(VideoSound, AFinaleOfManySimultaneousBurstsDoesNotClip) {
  const fs::path dir = testdir();
  // 23 shells, many sounding together.
  const run_t r = render(dir, {"random", "--to", "6", "--size", "64x64", "-o", "random.mkv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Float samples can go beyond 1.0, where an integer format would cut them off at full scale, so
  // the peak still shows how far the decoded sound went.
  const std::vector<float> sound = decoded_sound(dir, "random.mkv");
  float peak = 0.0f;
  for (float s : sound) peak = std::max(peak, std::fabs(s));
  // The lower bound keeps a silent or very faint track from passing as one that does not clip.
  EXPECT_GT(peak, 0.3f);
  // below full scale after AAC's own overshoot
  EXPECT_LT(peak, 1.0f);
}

// yuv420p keeps one colour sample for each 2 x 2 block of pixels, so both sides must be even: 161
// becomes 162 and 91 becomes 92.
TEST(VideoSize, OddSizesAreRoundedUpForYuv420pAndSaidSo) {
  const fs::path dir = testdir();
  const run_t r = render(dir, {"single", "--to", "0.5", "--size", "161x91", "-o", "odd.mp4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("161x91 rounded up to 162x92"), std::string::npos) << r.err;
  auto video = probe(dir, "odd.mp4", "v");
  EXPECT_EQ(video["width"], "162");
  EXPECT_EQ(video["height"], "92");
}

// The drawing processes convert their pictures for the encoder and share
// the processors with it: however many draw, the file is the same, byte
// for byte.
TEST(VideoJobs, OneOrSeveralDrawingProcessesMakeTheSameFile) {
  const fs::path dir = testdir();
  for (const char* look : {"classic", "night"}) {
    // Declared inside the loop over looks, so each look is compared with its own file from one
    // job.
    std::string first;
    for (const char* jobs : {"1", "3"}) {
      const std::string out = std::string(look) + jobs + ".mp4";
      const run_t r = render(dir, {"miniexhibition", "--from", "1", "--to", "3", "--size", "320x180", "--look", look,
                                   "--jobs", jobs, "-o", out, "--quiet"});
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string bytes = test_support::read_file(dir / out);
      ASSERT_GT(bytes.size(), 1000u) << out;
      // Empty only on the pass with one job, because the size check above has already refused an
      // empty file. "1" must therefore stay first in the list.
      if (first.empty())
        first = bytes;
      else
        EXPECT_TRUE(bytes == first) << look << ": --jobs " << jobs << " differs from --jobs 1";
    }
  }
}

}  // namespace
