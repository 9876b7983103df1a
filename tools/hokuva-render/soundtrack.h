// The offline sound track of a render: one sound started at given show
// times, mixed in floating point, then limited so that it never clips.
// The track is made piece by piece as the video needs it, so a long render
// keeps only a little of it in memory.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "hokuva_media/soundtrack.h"
#include "sound_model.h"
#include "timecode_track.h"

namespace hokuva_render {

// `count` stereo frames starting `first` frames after show time `from`: a
// copy of `sound` (interleaved stereo at `rate`) starts at each of `times`
// on the nearest sample; sounds that began earlier are heard from their
// middle on.
std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<double>& times, double from,
                             std::size_t first, std::size_t count, int rate);
// The same with each copy at its own gain in each ear.
std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<voice_t>& voices, double from,
                             std::size_t first, std::size_t count, int rate);

// A soundtrack laid along the render's track: music frame 0 at track frame
// `start` (before the track's start when negative), silence before and after.
// Asked for pieces in order, it decodes each music frame once.
class music_feed_t {
 public:
  music_feed_t(std::unique_ptr<hokuva_media::soundtrack_t> music, long long start);
  // Adds the music of track frames [first, first + count) into `piece`;
  // `first` never goes back from one call to the next.
  void add(std::vector<float>& piece, std::size_t first, std::size_t count);

 private:
  std::unique_ptr<hokuva_media::soundtrack_t> m_music;
  long long m_start;
  std::vector<float> m_buffer;  // interleaved, track frames from m_begin on
  std::size_t m_begin = 0;
  bool m_ended = false;
};

// The limiter: scales the sound down where its peaks pass the ceiling; the
// gain falls ahead of a peak within 5 ms and comes back over 200 ms, so
// nothing clicks. The default ceiling leaves room for the overshoot of
// lossy codecs (about 2 dB).
class limiter_t {
 public:
  explicit limiter_t(int rate, float ceiling = 0.8f);
  // Frames of look-ahead the limiter needs beyond the frames it gives.
  std::size_t lookahead() const { return m_lookahead; }
  // Limits the first `keep` frames of `window` in place; the window holds
  // lookahead() frames more where the track goes on. Pieces given in order
  // come out exactly as the whole track in one piece would.
  void limit(std::vector<float>& window, std::size_t keep);

 private:
  float m_ceiling;
  float m_attack;
  float m_release;
  std::size_t m_lookahead;
  float m_gain = 1.0f;  // the gain of the last frame given
  std::vector<float> m_needed;
};

// The limited track of a render, frame after frame.
class soundtrack_t {
 public:
  soundtrack_t(std::vector<float> sound, std::vector<voice_t> voices, double from, std::size_t frames, int rate,
               std::unique_ptr<music_feed_t> music = nullptr);
  std::size_t frames() const { return m_frames; }
  // From now on the sound is mixed down to the left and the timecode put on
  // the right.
  void put_timecode_right(std::unique_ptr<ltc_feed_t> timecode) { m_timecode = std::move(timecode); }
  // The next `count` frames (fewer at the end), interleaved stereo.
  std::vector<float> next(std::size_t count);

 private:
  std::vector<float> m_sound;
  std::vector<voice_t> m_voices;
  double m_from;
  std::size_t m_frames;
  int m_rate;
  std::unique_ptr<music_feed_t> m_music;  // mixed under the effect sounds when given
  limiter_t m_limiter;
  std::unique_ptr<ltc_feed_t> m_timecode;
  std::vector<float> m_code;
  std::size_t m_done = 0;
};

}  // namespace hokuva_render
