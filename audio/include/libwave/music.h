#pragma once
// A soundtrack streamed to the output: a decoding thread pulls frames from
// its source into a small ring of buffers, so a long track never sits in
// memory whole, and the position heard is read from the device.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "libwave/engine.h"

namespace libwave {

// Where the frames come from: interleaved stereo floats at a fixed rate.
class music_source_t {
 public:
  virtual ~music_source_t() = default;
  virtual unsigned rate() const = 0;
  // Up to `frames` frames; fewer only at the end or after an error.
  virtual std::size_t read(float* out, std::size_t frames) = 0;
  // The next read starts at this time, seconds.
  virtual bool seek(double seconds) = 0;
  // Set when reading stopped on an error (its line is written by the source).
  virtual bool failed() const = 0;
};

class music_t {
 public:
  // Frames per buffer and buffers in the ring: about 0.7 s ahead at 48 kHz,
  // enough to ride out a busy machine.
  static constexpr std::size_t buffer_frames = 4096;
  static constexpr unsigned ring = 8;

  music_t() = default;
  ~music_t();
  music_t(const music_t&) = delete;
  music_t& operator=(const music_t&) = delete;

  // Starts streaming `source` (not owned; it must outlive this object),
  // paused at the track's start, on the output of the process's device
  // layer. False when there is no output to play on.
  bool open(music_source_t* source);
  void play();
  void pause();
  // Moves to this track time (seconds, 0 and up), playing or paused as before.
  void seek(double seconds);
  // Silences or restores the music without stopping it.
  void mute(bool muted);

  // Track time heard now, seconds: the device's offset into the queued
  // frames minus its latency; the seek target until the stream catches up
  // and its first frame is heard.
  double position() const;
  bool playing() const;
  // The track is over, or reading it failed: nothing more will sound.
  bool ended() const;
  bool failed() const;

 private:
  void run();
  void fill(std::unique_lock<std::mutex>& lock);

  music_source_t* m_source = nullptr;
  stream_voice_t* m_stream = nullptr;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_quit = false;
  bool m_play = false;
  bool m_seek = false;
  double m_seek_to = 0;
  // Track time of the first frame still queued on the stream.
  double m_base = 0;
  // Track time of the latest seek: nothing before it is heard any more.
  double m_sent_to = 0;
  bool m_source_done = false;
  bool m_failed = false;
};

}  // namespace libwave
