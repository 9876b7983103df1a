// Soundtracks: decoded from any format FFmpeg reads, sought to the sample,
// refused with a clear line when missing or not audio, streamed with the
// position the device reports, and never held whole in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "audio_support.h"
#include "hokuva_media/soundtrack.h"
#include "libwave/xaudio2.h"
#include "music_source.h"
#include "soundtrack_files.h"

#ifndef HOKUVA_SANITIZED
// A build that leaves this undefined counts as unsanitized, which compiles in the memory bound of
// the thirty-minute test below.
#define HOKUVA_SANITIZED 0
#endif

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using hokuva_media::soundtrack_t;

// Reads from the track's current position to its end, 1000 frames at a time. A frame is two
// interleaved floats and read() counts frames, hence 2 * n. A read of 0 ends the loop whatever its
// cause, so a caller that cares about errors asks failed() afterwards.
std::vector<float> read_all(soundtrack_t& t) {
  std::vector<float> all, piece(2 * 1000);
  while (const std::size_t n = t.read(piece.data(), 1000)) all.insert(all.end(), piece.begin(), piece.begin() + 2 * n);
  return all;
}

// Made on first use and shared by the tests of this process, which must not change the file. It
// lasts six seconds with a click on each whole second, 0 to 5.
const std::string& clicks() {
  static const std::string path = click_wav("clicks.wav", 6);
  return path;
}

class Formats : public ::testing::TestWithParam<const char*> {};

// Runs once per extension; the wav case reads the click file directly, the others a conversion of
// it.
TEST_P(Formats, DecodeToStereoFloatsWithTheClicksInPlace) {
  const std::string file = std::string(GetParam()) == "wav" ? clicks() : converted(clicks(), std::string("clicks.") + GetParam());
  ASSERT_FALSE(file.empty());
  soundtrack_t t;
  ASSERT_TRUE(t.open(file));
  EXPECT_NEAR(t.duration(), 6.0, 0.1);
  const std::vector<float> all = read_all(t);
  EXPECT_FALSE(t.failed());
  // The vector counts floats, so halving gives frames and dividing by the rate gives seconds; 0.06
  // allows one percent of padding or loss.
  EXPECT_NEAR(all.size() / 2.0 / soundtrack_t::rate, 6.0, 0.06);
  const std::vector<double> onsets = click_onsets(all, soundtrack_t::rate);
  ASSERT_EQ(onsets.size(), 6u);
  // Lossy coders smear a click by a few milliseconds at most.
  for (std::size_t k = 0; k < onsets.size(); ++k) EXPECT_NEAR(onsets[k], double(k), 0.005) << GetParam();
}

// The lambda names each instance by its extension, so a failure shows the format.
INSTANTIATE_TEST_SUITE_P(Soundtrack, Formats, ::testing::Values("wav", "flac", "mp3", "ogg", "m4a"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Soundtrack, SeeksToTheSample) {
  for (const char* ext : {"wav", "flac", "ogg"}) {
    const std::string file = std::string(ext) == "wav" ? clicks() : converted(clicks(), std::string("seek.") + ext);
    soundtrack_t t;
    ASSERT_TRUE(t.open(file));
    // Reading to the end after each seek means that every seek but the first starts from a
    // finished track, so seeking must also bring an ended track back to life. The targets go both
    // backwards and forwards.
    for (const double to : {2.5, 0.75, 4.999, 0.0}) {
      ASSERT_TRUE(t.seek(to));
      const std::vector<float> rest = read_all(t);
      const std::vector<double> onsets = click_onsets(rest, soundtrack_t::rate);
      ASSERT_FALSE(onsets.empty()) << ext << " " << to;
      // The first click heard is the next whole second: from 2.5 it is click 3, due 0.5 s in; from
      // 4.999 it is click 5, due after 1 ms; from 0.0 it is click 0, due at once.
      const double next = std::ceil(to);
      EXPECT_NEAR(onsets[0], next - to, 0.003) << ext << " from " << to;
      EXPECT_NEAR(rest.size() / 2.0 / soundtrack_t::rate, 6.0 - to, 0.06) << ext << " from " << to;
    }
  }
}

TEST(Soundtrack, MissingOrNotAudioIsRefusedWithOneLine) {
  struct row {
    const char* name;
    std::string path;
    const char* says;
  };
  const row rows[] = {
      {"missing", folder() + "/no-such-track.flac", "cannot open the soundtrack"},
      {"text", write_file("notes.txt", "this is a show, not a song\n"), "cannot open the soundtrack"},
      {"empty", write_file("empty.ogg", ""), "cannot open the soundtrack"},
  };
  for (const row& r : rows) {
    soundtrack_t t;
    CaptureStderr();
    EXPECT_FALSE(t.open(r.path)) << r.name;
    const std::string err = GetCapturedStderr();
    // rfind with position 0 matches only at the start, so the line must begin with the path and
    // the reason; whatever follows is left open.
    EXPECT_EQ(err.rfind(r.path + ": " + r.says, 0), 0u) << r.name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    float f[2];
    // After a refused open, a read must still be harmless and give no frames.
    EXPECT_EQ(t.read(f, 1), 0u);
  }
}

TEST(Soundtrack, AFileCutShortEndsWhereItStops) {
  for (const char* ext : {"wav", "flac", "mp3"}) {
    const std::string whole = std::string(ext) == "wav" ? clicks() : converted(clicks(), std::string("whole.") + ext);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = write_file(std::string("cut.") + ext, bytes.substr(0, bytes.size() / 2));
    soundtrack_t t;
    // Capturing begins before open because both opening and reading may report the cut.
    CaptureStderr();
    ASSERT_TRUE(t.open(cut)) << ext;
    const std::vector<float> all = read_all(t);
    const std::string err = GetCapturedStderr();
    // One complaint at most: silence is accepted too, but not a line for each damaged packet.
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << ext << ": " << err;
    // Half the bytes of six seconds is about three; the wide margin is there because headers and
    // compression do not spread bytes evenly over time.
    EXPECT_NEAR(all.size() / 2.0 / soundtrack_t::rate, 3.0, 0.3) << ext;
  }
}

// The position the stream reports follows the frames the device plays: the
// wave backend writes them in real time, so each click's place in the capture
// and the position sampled at that moment name the same track time.
TEST(Music, ThePositionFollowsWhatIsHeardThroughPauseAndSeek) {
  // Track, source and music are declared in the order they depend on each other, so destruction in
  // reverse ends the music before the source and track it plays from.
  soundtrack_t track;
  ASSERT_TRUE(track.open(converted(click_wav("stream.wav", 20), "stream.flac")));
  track_source source(track);
  libwave::music_t music;
  ASSERT_TRUE(music.open(&source));
  EXPECT_NEAR(music.position(), 0.0, 1e-9);
  music.play();
  std::this_thread::sleep_for(1200ms);
  const double before_pause = music.position();
  EXPECT_NEAR(before_pause, 1.2, 0.15);
  music.pause();
  // Sampled after pause() returns, so that the time between the earlier reading and the pause does
  // not count as drift.
  const double paused = music.position();
  std::this_thread::sleep_for(400ms);
  EXPECT_NEAR(music.position(), paused, 0.002) << "a paused stream stands still";
  // This seek happens while paused, so the position must be exactly the target until play(): then
  // 7.5 + 0.8 gives 8.3. The next one goes backwards while playing, and 3.25 + 0.6 gives 3.85.
  music.seek(7.5);
  EXPECT_NEAR(music.position(), 7.5, 1e-9);
  music.play();
  std::this_thread::sleep_for(800ms);
  EXPECT_NEAR(music.position(), 8.3, 0.15);
  music.seek(3.25);
  std::this_thread::sleep_for(600ms);
  const double after_back = music.position();
  EXPECT_NEAR(after_back, 3.85, 0.15);
  // Over a steady second the position advances by a second of wall time.
  const auto t0 = std::chrono::steady_clock::now();
  const double p0 = music.position();
  std::this_thread::sleep_for(1000ms);
  const double p1 = music.position();
  // The elapsed time is measured, since a sleep may overrun; that allows a tolerance of 0.03 here
  // against 0.15 above.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_NEAR(p1 - p0, wall, 0.03);
  EXPECT_FALSE(music.ended());
}

TEST(Music, ACutTrackEndsTheMusicWhereItStops) {
  const std::string whole = converted(click_wav("short.wav", 2), "short.flac");
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  soundtrack_t track;
  ASSERT_TRUE(track.open(write_file("short-cut.flac", bytes.substr(0, bytes.size() / 2))));
  track_source source(track);
  libwave::music_t music;
  ASSERT_TRUE(music.open(&source));
  music.play();
  // Gives up after about four seconds, twice the uncut length, so a stream that never ends fails
  // the test instead of hanging it.
  for (int i = 0; i < 400 && !music.ended(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(music.ended());
  EXPECT_NEAR(music.position(), 1.0, 0.3);
}

TEST(Music, AThirtyMinuteTrackPlaysWithFlatMemory) {
  const std::string path = folder() + "/long.flac";
  ASSERT_EQ(std::system(("sox -V1 -n -r 48000 -c 2 " + path + " synth 1800 sine 440 vol 0.1").c_str()), 0);
  setenv("HOKUVA_AUDIO_FILE", path.c_str(), 1);
  // A process of its own makes the peak memory that of this stream alone, untouched by what
  // earlier tests allocated.
  const child_result_t r = run_child("long-music", "[general]\ndrivers=null\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  std::string word;
  std::uint64_t frames = 0;
  long peak_kb = 0;
  int ended = 0;
  // The output is words followed by their values; picking them by name leaves their order free and
  // skips other words.
  while (out >> word) {
    if (word == "frames") out >> frames;
    if (word == "peak_kb") out >> peak_kb;
    if (word == "ended") out >> ended;
  }
  // 86,400,000 frames: staying small must not come from dropping part of the track.
  EXPECT_EQ(frames, 1800u * 48000u);
  EXPECT_EQ(ended, 1) << r.out;
  // Decoded whole it would be 1800 s x 48000 x 2 x 4 bytes = 691 MB.
  const double decoded_kb = 1800.0 * 48000 * 2 * 4 / 1024;
#if HOKUVA_SANITIZED
  // A sanitizer keeps freed memory aside and adds shadow memory: resident
  // size then says nothing of what the stream holds.
  (void)decoded_kb;
#else
  // A tenth of 675,000 KB is 67,500 KB, room for the program and its buffers but not for the
  // decoded track.
  EXPECT_LT(peak_kb, decoded_kb / 10) << r.out;
#endif
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace audio_test
