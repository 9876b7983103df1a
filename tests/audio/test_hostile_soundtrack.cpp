// Soundtracks whose headers or samples are damaged or hostile: rates no
// device plays are refused at open, memory stays that of a normal track
// whatever the rates, non-finite samples are silence, and a file that ends
// before the length it announces says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "audio_support.h"
#include "hokuva_media/soundtrack.h"
#include "soundtrack_files.h"

#ifndef HOKUVA_SANITIZED
#define HOKUVA_SANITIZED 0
#endif

namespace audio_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using hokuva_media::soundtrack_t;

std::vector<float> read_all(soundtrack_t& t) {
  std::vector<float> all, piece(2 * 1000);
  while (const std::size_t n = t.read(piece.data(), 1000)) all.insert(all.end(), piece.begin(), piece.begin() + 2 * n);
  return all;
}

std::size_t lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// Mono 32-bit float samples as a WAVE file.
std::string float_wav(const std::string& name, std::uint32_t rate, const std::vector<float>& samples) {
  std::string data(samples.size() * 4, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  return write_file(name, riff({chunk("fmt ", fmt_fields(3, 1, rate, rate * 4, 4, 32)), chunk("data", data)}));
}

TEST(HostileSoundtrack, ARateNoDevicePlaysIsRefusedAtOpenWithOneLine) {
  struct row {
    const char* name;
    std::uint32_t rate;
    bool opens;
  };
  const row rows[] = {{"one_hertz", 1, false},   {"just_below_1k", 999, false}, {"lowest", 1000, true},
                      {"highest", 768000, true}, {"just_above", 768001, false}, {"six_hundred_MHz", 600000000, false}};
  for (const row& r : rows) {
    const std::string path = write_file(std::string("rate-") + r.name + ".wav", pcm_file(1, r.rate, 16, std::string(4000, 1)));
    soundtrack_t t;
    CaptureStderr();
    EXPECT_EQ(t.open(path), r.opens) << r.name;
    const std::string err = GetCapturedStderr();
    if (r.opens) {
      EXPECT_EQ(err, "") << r.name;
      EXPECT_GT(read_all(t).size(), 0u) << r.name;
    } else {
      EXPECT_EQ(err, path + ": sample rate " + std::to_string(r.rate) + " Hz is outside 1000 to 768000 Hz.\n") << r.name;
      float f[2];
      EXPECT_EQ(t.read(f, 1), 0u) << r.name;
    }
  }
}

struct peak_t {
  bool opened = false;
  std::uint64_t frames = 0;
  long peak_kb = 0;
};

// Reads the file to its end in a process of its own: its peak resident size.
peak_t read_in_child(const std::string& path) {
  setenv("HOKUVA_AUDIO_FILE", path.c_str(), 1);
  const child_result_t r = run_child("read-music", "[general]\ndrivers=null\n");
  EXPECT_EQ(r.status, 0) << r.err;
  peak_t p;
  std::istringstream out(r.out);
  std::string word;
  while (out >> word) {
    if (word == "opened") out >> p.opened;
    if (word == "frames") out >> p.frames;
    if (word == "peak_kb") out >> p.peak_kb;
  }
  return p;
}

TEST(HostileSoundtrack, TheLowestRateInTheLargestBlocksTakesTheMemoryOfANormalTrack) {
  const std::string normal = folder() + "/normal-48k.flac", low = folder() + "/low-1k.flac";
  // 300 s either way; at 1 kHz each 65535-sample block is 3.1 million
  // frames (25 MB) once converted to 48 kHz.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=100:sample_rate=48000:duration=300 -ac 2 " +
                         normal).c_str()), 0);
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=100:sample_rate=1000:duration=300 "
                         "-c:a flac -frame_size 65535 " + low).c_str()), 0);
  const peak_t a = read_in_child(normal), b = read_in_child(low);
  ASSERT_TRUE(a.opened && b.opened);
  EXPECT_EQ(a.frames, 300u * 48000u);
  EXPECT_NEAR(static_cast<double>(b.frames), 300.0 * 48000, 48000);
#if HOKUVA_SANITIZED
  // A sanitizer's shadow and quarantine make resident size meaningless here.
#else
  EXPECT_LE(b.peak_kb, a.peak_kb + 8 * 1024) << "normal " << a.peak_kb << " KiB, 1 kHz " << b.peak_kb << " KiB";
#endif
}

TEST(HostileSoundtrack, NanAndInfiniteSamplesAreSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> samples(48000, 0.25f);
  for (std::size_t i = 100; i < samples.size(); i += 997) samples[i] = (i / 997) % 3 == 0 ? nan : (i / 997) % 3 == 1 ? inf : -inf;
  for (const std::uint32_t rate : {48000u, 44100u, 1000u}) {
    const std::string path = float_wav("non-finite-" + std::to_string(rate) + ".wav", rate, samples);
    soundtrack_t t;
    CaptureStderr();
    ASSERT_TRUE(t.open(path)) << rate;
    const std::vector<float> all = read_all(t);
    GetCapturedStderr();
    ASSERT_GT(all.size(), 0u) << rate;
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](float v) { return std::isfinite(v); })) << rate;
    if (rate != 48000) continue;
    // At the track's own rate nothing is filtered: the bad samples alone go
    // silent, the others keep their level (mono spread over two sides).
    ASSERT_EQ(all.size(), 2 * samples.size());
    const float side = all[0] / samples[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const float expected = std::isfinite(samples[i]) ? samples[i] * side : 0.0f;
      ASSERT_FLOAT_EQ(all[2 * i], expected) << i;
      ASSERT_FLOAT_EQ(all[2 * i + 1], expected) << i;
    }
  }
}

TEST(HostileSoundtrack, AFileCutShortSaysSoInOneLine) {
  const std::string clicks = click_wav("cut-clicks.wav", 6);
  // Ogg announces no length of its own: its end is where the file ends.
  for (const char* ext : {"wav", "flac", "mp3"}) {
    const std::string whole = std::string(ext) == "wav" ? clicks : converted(clicks, std::string("cut-whole.") + ext);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = write_file(std::string("cut-half.") + ext, bytes.substr(0, bytes.size() / 2));
    soundtrack_t t;
    CaptureStderr();
    ASSERT_TRUE(t.open(cut)) << ext;
    const std::vector<float> all = read_all(t);
    float more[2];
    EXPECT_EQ(t.read(more, 1), 0u) << "the line is said once";
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(lines(err), 1u) << ext << ": " << err;
    EXPECT_EQ(err.rfind(cut + ": ", 0), 0u) << err;
    EXPECT_NEAR(all.size() / 2.0 / soundtrack_t::rate, 3.0, 0.3) << ext;

    // The whole file ends where it announces, silently.
    soundtrack_t w;
    CaptureStderr();
    ASSERT_TRUE(w.open(whole)) << ext;
    read_all(w);
    EXPECT_EQ(GetCapturedStderr(), "") << ext;
  }
}

}  // namespace
}  // namespace audio_test
