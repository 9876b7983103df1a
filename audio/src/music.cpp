#include "libwave/music.h"

#include <chrono>
#include <vector>

#include "libwave/myxaudio2.h"
#include "libwave/xaudio2.h"

namespace libwave {

namespace {
// The feeder looks at the ring this often; a buffer lasts 85 ms at 48 kHz.
constexpr auto s_period = std::chrono::milliseconds(10);
}  // namespace

music_t::~music_t() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  engine::destroy_stream(m_stream);
}

bool music_t::open(music_source_t* source) {
  if (!source || m_stream) return false;
  // The device layer as the sound objects make it, if none has yet.
  if (!s_pxaudio) {
    s_pxaudio = new MyXAudio2;
    s_pxaudio->begin(0);
  }
  if (!succeeded(engine::create_stream(pXAudio2, &m_stream, source->rate()))) return false;
  m_source = source;
  m_thread = std::thread(&music_t::run, this);
  return true;
}

void music_t::play() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_play = true;
  }
  m_wake.notify_all();
}

void music_t::pause() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_play = false;
    // At once, not at the feeder's next look: the clock stops with the sound.
    if (m_stream) engine::pause_stream(m_stream);
  }
  m_wake.notify_all();
}

void music_t::seek(double seconds) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seek = true;
    m_seek_to = seconds > 0 ? seconds : 0;
  }
  m_wake.notify_all();
}

void music_t::mute(bool muted) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_stream) engine::set_stream_gain(m_stream, muted ? 0.f : 1.f);
}

double music_t::position() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_seek || !m_stream) return m_seek_to;
  engine::stream_clock_t c;
  if (!succeeded(engine::stream_clock(m_stream, c))) return m_base;
  double t = m_base + c.offset;
  if (c.playing) t -= c.latency;
  // Until its first frame reaches the ear the stream stands where it was sent.
  return t < m_sent_to ? m_sent_to : t;
}

bool music_t::playing() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_play;
}

bool music_t::ended() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_source_done && m_stream && engine::fed(m_stream) == 0;
}

bool music_t::failed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failed;
}

// Tops the ring up from the source; the lock is let go while decoding.
void music_t::fill(std::unique_lock<std::mutex>& lock) {
  m_base += static_cast<double>(engine::reclaim(m_stream)) / m_source->rate();
  std::vector<float> frames(buffer_frames * 2);
  while (!m_source_done && !m_seek && !m_quit && engine::fed(m_stream) < ring) {
    lock.unlock();
    const std::size_t n = m_source->read(frames.data(), buffer_frames);
    const bool failed = m_source->failed();
    lock.lock();
    if (m_seek || m_quit) return;
    if (n > 0) engine::feed(m_stream, frames.data(), n);
    if (n < buffer_frames) {
      m_source_done = true;
      m_failed = failed;
    }
  }
}

void music_t::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_quit) {
    if (m_seek) {
      const double to = m_seek_to;
      engine::rewind_stream(m_stream);
      lock.unlock();
      const bool ok = m_source->seek(to);
      lock.lock();
      m_base = m_sent_to = to;
      m_source_done = !ok;
      // A newer seek while this one read the file: do that one instead.
      if (m_seek_to != to) continue;
      m_seek = false;
    }
    fill(lock);
    if (m_play)
      engine::play_stream(m_stream);
    else
      engine::pause_stream(m_stream);
    m_wake.wait_for(lock, s_period);
  }
}

}  // namespace libwave
