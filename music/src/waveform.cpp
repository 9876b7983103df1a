/*
 * Reduces a piece of music to a fixed number of buckets, each holding the lowest and highest
 * sample of either channel and the RMS of the mono mix. A frame's bucket follows from its position
 * in the total length, so that length must be known before reading: it comes from the reported
 * duration or, when that rounds to zero frames, from decoding the music once just to count.
 */
#include "hokuva/music/waveform.h"

#include <algorithm>
#include <cmath>

#include "hokuva_media/soundtrack.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

constexpr std::size_t piece = 4096;

// Opens a decoder of its own, so the caller's stays at the start of the music.
bool count_frames(const std::string& path, std::size_t& frames) {
  hokuva_media::soundtrack_t music;
  if (!music.open(path)) return false;
  std::vector<float> buffer(piece * 2);
  frames = 0;
  while (const std::size_t got = music.read(buffer.data(), piece)) frames += got;
  return !music.failed();
}

}  // namespace

bool summarise_waveform(const std::string& music_path, std::size_t buckets, std::vector<waveform_bucket_t>& out) {
  if (buckets == 0) {
    libutils::report("%s: a waveform needs at least one bucket", music_path.c_str());
    return false;
  }
  hokuva_media::soundtrack_t music;
  if (!music.open(music_path)) return false;
  std::size_t frames = std::size_t(std::llround(music.duration() * hokuva_media::soundtrack_t::rate));
  if (frames == 0 && !count_frames(music_path, frames)) return false;
  // The frame total is a divisor below and must not be 0.
  frames = std::max<std::size_t>(frames, 1);

  std::vector<waveform_bucket_t> summary(buckets);
  std::vector<double> squares(buckets, 0.0);
  std::vector<std::size_t> counts(buckets, 0);
  std::vector<float> buffer(piece * 2);
  std::size_t at = 0;
  while (const std::size_t got = music.read(buffer.data(), piece)) {
    // The position runs on across pieces. With 1000 frames and 10 buckets, frame 250 falls in
    // bucket 2; the 128-bit product cannot overflow.
    for (std::size_t i = 0; i < got; ++i, ++at) {
      // The container's length can be a little short: the rest joins the last bucket.
      const std::size_t b = std::min(buckets - 1, std::size_t((unsigned __int128)at * buckets / frames));
      const float l = buffer[2 * i], r = buffer[2 * i + 1];
      waveform_bucket_t& w = summary[b];
      // Seeded from a real sample, since starting at 0 would give an all-positive bucket a false
      // low of 0.
      if (counts[b] == 0) w.low = w.high = l;
      w.low = std::min({w.low, l, r});
      w.high = std::max({w.high, l, r});
      const double mono = 0.5 * (double(l) + r);
      squares[b] += mono * mono;
      ++counts[b];
    }
  }
  if (music.failed()) return false;
  // With more buckets than frames some stay empty; they keep their initial values and avoid a
  // division by zero.
  for (std::size_t b = 0; b < buckets; ++b)
    if (counts[b] > 0) summary[b].rms = float(std::sqrt(squares[b] / double(counts[b])));
  out = std::move(summary);
  return true;
}

}  // namespace hokuva
