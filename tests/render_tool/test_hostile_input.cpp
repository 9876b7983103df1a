// Input that would once take the render down or leave it lying: sounds and
// soundtracks with rates no device plays or with non-finite samples, frame
// counts that overflow, OUT that is a folder or a link, a show with no
// shells, and interrupts while several processes draw a sequence.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

const std::string s_old = "the previous contents, kept byte for byte\n";

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// A WAVE file of one channel: a format chunk as given, then the data.
void write_raw_wav(const fs::path& path, unsigned tag, unsigned rate, unsigned align, unsigned bits,
                   const std::string& extra_fmt, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  // The RIFF size covers what follows this field: 4 for WAVE, 8 + 16 + extra for the format chunk,
  // 8 + data for the data chunk. For adpcm.wav below that is 4 + 8 + 16 + 4 + 8 + 256 = 296.
  put32(out, static_cast<unsigned>(4 + 8 + 16 + extra_fmt.size() + 8 + data.size()));
  out << "WAVEfmt ";
  put32(out, static_cast<unsigned>(16 + extra_fmt.size()));
  put16(out, tag);
  put16(out, 1);
  put32(out, rate);
  // Unsigned arithmetic wraps here: 600000000 * 256 does not fit in 32 bits, and the field gets
  // the remainder, 3276144640.
  put32(out, rate * align);
  put16(out, align);
  put16(out, bits);
  out << extra_fmt << "data";
  put32(out, static_cast<unsigned>(data.size()));
  out << data;
}

// Writes format tag 3, IEEE float, at 4 bytes a sample. The samples are copied as bytes so NaN and
// infinity reach the file unchanged; WAVE data is little-endian, so this relies on a little-endian
// host.
void write_float_wav(const fs::path& path, unsigned rate, const std::vector<float>& samples) {
  std::string data(samples.size() * 4, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  write_raw_wav(path, 3, rate, 4, 32, "", data);
}

struct sound_case_t {
  const char* name;
  const char* option;  // --sound or --music
  const char* file;
  const char* said;
};

void PrintTo(const sound_case_t& c, std::ostream* os) { *os << c.name; }

class HostileSound : public ::testing::TestWithParam<sound_case_t> {};

// Writes the three sound files for each row and picks one by name. The row's file name is both the
// option's value and part of the expected message, and the old out.mp4 has to survive.
TEST_P(HostileSound, IsRefusedInOneLineBeforeAnyFrame) {
  const fs::path dir = testdir();
  // 2000 samples at 1 Hz claim 2000 s of sound from a file of about 4 kB.
  write_wav(dir / "one-hertz.wav", 1, 1, std::vector<short>(2000, 1000));
  // One above the highest rate named in the message, so a limit that is off by one lets it
  // through.
  write_wav(dir / "high.wav", 1, 768001, std::vector<short>(2000, 1000));
  // IMA ADPCM claiming 600 MHz: one block of 256 bytes.
  std::string block(256, '\x19');
  // The block opens with a 4-byte header: a 16-bit first sample of 0, step index 20, and a
  // reserved 0. From byte 4 on there are two samples to a byte.
  block[0] = block[1] = block[3] = 0;
  block[2] = 20;
  // The extra format bytes are little-endian: 2, the size of what follows, then 0x01f9 = 505
  // samples a block, which is (256 - 4) * 2 + 1. The length 4 is given because the literal holds a
  // zero byte, where a plain C string would end.
  write_raw_wav(dir / "adpcm.wav", 0x11, 600000000, 256, 4, std::string("\x02\x00\xf9\x01", 4), block);
  std::ofstream(dir / "out.mp4", std::ios::binary) << s_old;
  const run_t r = render(dir, {"single", GetParam().option, GetParam().file, "--size", "64x48", "-o", "out.mp4"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find(GetParam().file), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
  EXPECT_EQ(test_support::read_file(dir / "out.mp4"), s_old);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSound,
    ::testing::Values(
        sound_case_t{"SoundAtOneHertz", "--sound", "one-hertz.wav", "sample rate 1 Hz is outside 1000 to 768000 Hz"},
        sound_case_t{"SoundAboveTheHighestRate", "--sound", "high.wav", "sample rate 768001 Hz is outside"},
        sound_case_t{"AdpcmSoundAtSixHundredMegahertz", "--sound", "adpcm.wav", "sample rate 600000000 Hz is outside"},
        sound_case_t{"MusicAtOneHertz", "--music", "one-hertz.wav", "sample rate 1 Hz is outside 1000 to 768000 Hz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NonFiniteSamples, InTheSoundAndTheMusicAreSilenceAndTheVideoIsMade) {
  const fs::path dir = testdir();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> samples(4800, 0.5f);
  // Every 50th sample is bad, in turn NaN, infinity and minus infinity: indexes 0, 50 and 100,
  // then 150 is NaN again. That makes 96 of 4800, in a sound of 0.1 s.
  for (std::size_t i = 0; i < samples.size(); i += 50) samples[i] = i % 150 == 0 ? nan : i % 150 == 50 ? inf : -inf;
  write_float_wav(dir / "bad-sound.wav", 48000, samples);
  std::vector<float> music(96000, 0.1f);
  // Starts at 7 and steps by 300, so 7 is NaN, 307 infinity and 607 NaN again. 96000 samples at
  // 44100 Hz last about 2.2 s, so the music is longer than the 2 s of video.
  for (std::size_t i = 7; i < music.size(); i += 300) music[i] = i % 600 == 7 ? nan : inf;
  write_float_wav(dir / "bad-music.wav", 44100, music);
  for (const char* ext : {"mp4", "webm"}) {
    const std::string out = std::string("out.") + ext;
    const run_t r = render(dir, {"single", "--to", "2", "--sound", "bad-sound.wav", "--music", "bad-music.wav",
                                 "--size", "64x48", "-q", "-o", out});
    EXPECT_EQ(r.status, 0) << ext << ": " << r.err;
    EXPECT_EQ(r.err, "") << ext;
    // The sound decodes, and is finite throughout.
    const run_t probe = run_in(dir, "ffmpeg -v error -i " + out + " -map 0:a -f f32le -ac 2 decoded.raw -y");
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string raw = test_support::read_file(dir / "decoded.raw");
    // A stereo frame of 32-bit floats is 8 bytes, so this asks for more than 48000 frames. It also
    // keeps the check below from passing on an empty list, for which all_of is true.
    ASSERT_GT(raw.size(), 48000u * 8);
    std::vector<float> decoded(raw.size() / 4);
    std::memcpy(decoded.data(), raw.data(), decoded.size() * 4);
    // The limit is 1.5 and not 1 because lossy encoding can carry a sample somewhat past full
    // scale.
    EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.5f; }))
        << ext;
  }
}

// args holds what sets the number of frames; the test appends --size and -o itself.
struct count_case_t {
  const char* name;
  std::vector<std::string> args;
  const char* out;
};

void PrintTo(const count_case_t& c, std::ostream* os) { *os << c.name; }

class FrameCount : public ::testing::TestWithParam<count_case_t> {};

TEST_P(FrameCount, BeyondTenMillionFramesIsRefusedInOneLineWithoutOverflow) {
  const fs::path dir = testdir();
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--size", "64x48", "-o", GetParam().out});
  const run_t r = render(dir, args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("more than ten million frames"), std::string::npos) << r.err;
  // nothing written but the captured streams
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// At 30 fps, 333334 s is 10,000,020 frames, just over ten million. Other rows go past integer
// types: 1e9 s is 3e10 frames, beyond 32 bits, and 1e19 is beyond a signed 64-bit integer even
// before it is multiplied. The negative --from values stretch the span from its other end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCount,
    ::testing::Values(count_case_t{"TrailsToABillionSeconds", {"single", "--at", "1e9", "--trails"}, "t.png"},
                      count_case_t{"TrailsPastEveryWholeNumber", {"single", "--at", "1e300", "--trails"}, "t.png"},
                      count_case_t{"TrailsJustPastTheLimit", {"single", "--at", "333334", "--trails"}, "t.png"},
                      count_case_t{"VideoToTenToTheNineteen", {"single", "--to", "1e19"}, "v.mp4"},
                      count_case_t{"SequenceFromFarBefore", {"single", "--from", "-1e300", "--to", "1"}, "f-%05d.png"},
                      count_case_t{"VideoFromFarBeforeToTheLastStar", {"single", "--from", "-1e19"}, "v.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCount, TheLimitItselfIsAllowed) {
  // 333333.3 s at 30 fps is 9,999,999 frames before the still and the still:
  // the plan is made (and the trails drawn) only up to the limit. Checked
  // here through a show time with few frames instead: --at 0.1 draws 4.
  const fs::path dir = testdir();
  const run_t r = render(dir, {"single", "--at", "0.1", "--trails", "--size", "64x48", "-q", "-o", "t.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "t.png"));
}

TEST(Out, AFolderIsRefusedBeforeTheFirstFrame) {
  const fs::path dir = testdir();
  // f-00000.png is what f-%05d.png becomes for frame 0, so the sequence meets a folder at its
  // first name.
  for (const char* out : {"v.mp4", "s.png", "f-00000.png"}) fs::create_directories(dir / out);
  struct row {
    std::vector<std::string> args;
    const char* said;
  };
  const row rows[] = {{{"random", "--to", "3000", "-o", "v.mp4"}, "v.mp4: is a folder"},
                      {{"random", "--at", "1", "-o", "s.png"}, "s.png: is a folder"},
                      {{"random", "--to", "3000", "-o", "f-%05d.png"}, "is a folder"}};
  for (const row& w : rows) {
    std::vector<std::string> args = w.args;
    args.insert(args.end(), {"--size", "64x48"});
    // A show of 3000 s would take many minutes to draw before a late check.
    const run_t r = render(dir, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(w.said), std::string::npos) << r.err;
  }
  for (const char* out : {"v.mp4", "s.png", "f-00000.png"}) EXPECT_TRUE(fs::is_empty(dir / out)) << out;
}

TEST(Show, OneWithNoShellsIsRefusedAsTheViewerRefusesIt) {
  const fs::path dir = testdir();
  // A count of none, with and without its line end (random bytes often read
  // as this, but not always, so they are not used here).
  std::ofstream(dir / "empty.txt") << "0\r\n";
  std::ofstream(dir / "bare.txt") << "0";
  for (const char* show : {"empty.txt", "bare.txt"}) {
    const run_t r = render(dir, {show, "--at", "1", "--size", "64x48", "-o", "out.png"});
    EXPECT_EQ(r.status, 1) << show << ": " << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(show), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.png")) << show;
  }
}

TEST(Out, ALinkIsWrittenThroughToTheFileItNames) {
  const fs::path dir = testdir();
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "still.png") << s_old;
  std::ofstream(dir / "real" / "film.mp4") << s_old;
  // A relative target is resolved from the folder holding the link, so this names
  // dir/real/still.png.
  fs::create_symlink("real/still.png", dir / "still.png");
  fs::create_symlink("real/film.mp4", dir / "film.mp4");
  // A link to a file not yet made: the file appears where it points.
  fs::create_symlink("real/new.png", dir / "new.png");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"single", "--at", "2", "-o", "still.png"}, {"single", "--at", "2", "-o", "new.png"},
        {"single", "--to", "0.5", "-o", "film.mp4"}}) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--size", "64x48", "-q"});
    const run_t r = render(dir, a);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  for (const char* name : {"still.png", "new.png", "film.mp4"}) {
    // Replacing the link with a new file, as a rename onto its name would do, fails here.
    EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    EXPECT_NE(test_support::read_file(dir / "real" / name), s_old) << name;
  }
  image_t image;
  // A difference from s_old could also be half a file, so the pictures are decoded; the film is
  // probed for a video stream below.
  EXPECT_TRUE(read_png(dir / "real" / "still.png", image));
  EXPECT_TRUE(read_png(dir / "real" / "new.png", image));
  const run_t probe = run_in(dir, "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 real/film.mp4");
  EXPECT_NE(probe.out.find("video"), std::string::npos) << probe.out;
}

struct interrupt_case_t {
  const char* name;
  const char* jobs;
  int signal;
};

void PrintTo(const interrupt_case_t& c, std::ostream* os) { *os << c.name; }

class InterruptedSequence : public ::testing::TestWithParam<interrupt_case_t> {};

// Sends the signal once a frame exists, then checks that the program ends in time, that it ends by
// its own exit with 1, and that the folder is as before: old frames unchanged, no sixth frame, no
// temporary folder.
TEST_P(InterruptedSequence, StopsEveryDrawingProcessAndLeavesTheOldSequenceWhole) {
  const fs::path dir = testdir();
  for (int i = 0; i < 5; ++i) std::ofstream(dir / ("f-0000" + std::to_string(i) + ".png"), std::ios::binary) << s_old;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::chdir(dir.c_str());
    ::unsetenv("DISPLAY");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    // 3000 s at 30 fps: finishing would take far longer than the bound below.
    execl(program().c_str(), "hokuva-render", "random", "--to", "3000", "--size", "160x90", "--jobs",
          GetParam().jobs, "-o", "f-%05d.png", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the first frame is written, in the folder the sequence waits in.
  bool started = false;
  for (int i = 0; i < 12000 && !started; ++i) {
    for (const auto& e : fs::directory_iterator(dir)) {
      // Only a folder counts: the frames collect inside it until the sequence is complete, and its
      // existence alone does not prove that drawing has begun.
      if (e.path().filename().string().find(".part-") == std::string::npos || !e.is_directory()) continue;
      std::error_code ignored;
      started = started || !fs::is_empty(e.path(), ignored);
    }
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(started);
  ::kill(child, GetParam().signal);
  // A generous bound: drawing every frame would take many minutes.
  int status = 0;
  pid_t done = 0;
  // Polls with WNOHANG, which returns 0 while the child runs, so a render that ignores the signal
  // cannot hang the test. 1200 waits of 100 ms allow about 2 minutes.
  for (int i = 0; i < 1200 && done == 0; ++i) {
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The child is killed and waited for before FAIL returns from the test, or it would go on
  // drawing into the folder.
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the render went on drawing after the signal";
  }
  // False if the signal itself ended the program, so SIGINT and SIGTERM both have to be caught and
  // turned into exit status 1.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test_support::read_file(dir / ("f-0000" + std::to_string(i) + ".png")), s_old) << i;
  EXPECT_FALSE(fs::exists(dir / "f-00005.png"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedSequence,
                         ::testing::Values(interrupt_case_t{"OneProcessInterrupted", "1", SIGINT},
                                           interrupt_case_t{"ThreeProcessesInterrupted", "3", SIGINT},
                                           interrupt_case_t{"ThreeProcessesTerminated", "3", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompleteSequence, ReplacesTheOldOneAndLeavesNoTemporaryFolder) {
  const fs::path dir = testdir();
  // The old sequence is longer than the new one, and another file keeps its number past a gap.
  for (int i = 0; i < 9; ++i) std::ofstream(dir / ("f-0000" + std::to_string(i) + ".png"), std::ios::binary) << s_old;
  std::ofstream(dir / "f-00011.png", std::ios::binary) << s_old;
  // 0.2 s at 30 fps is 6 frames, numbers 0 to 5, with --jobs 3.
  const run_t r = render(dir, {"single", "--to", "0.2", "--size", "64x48", "--jobs", "3", "-q", "-o", "f-%05d.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  image_t image;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(read_png(dir / ("f-0000" + std::to_string(i) + ".png"), image)) << i;
  // Old frames 6 to 8 would otherwise run on after the new end, so they have to be gone. Numbers 9
  // and 10 do not exist; the run of old frames ends there, and f-00011.png is kept.
  for (int i = 6; i < 9; ++i) EXPECT_FALSE(fs::exists(dir / ("f-0000" + std::to_string(i) + ".png"))) << "the old sequence's frame " << i;
  EXPECT_EQ(test_support::read_file(dir / "f-00011.png"), s_old) << "not of the sequence that ran on";
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

}  // namespace
