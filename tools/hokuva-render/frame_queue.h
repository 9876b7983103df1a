// Frames handed from the drawing thread to the encoder thread. The queue
// holds a few frames at most, so a slow encoder holds the drawing back
// instead of filling memory.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace hokuva_render {

struct frame_t {
  long index = 0;
  // RGBA bottom row first, as OpenGL reads it, or yuv420p planes for a video.
  std::vector<unsigned char> pixels;
};

class frame_queue_t {
 public:
  explicit frame_queue_t(std::size_t capacity) : m_capacity(capacity) {}

  // Waits for room; false when the queue was closed meanwhile.
  bool push(frame_t frame) {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_closed || m_frames.size() < m_capacity; });
    if (m_closed) return false;
    m_frames.push_back(std::move(frame));
    m_ready.notify_one();
    return true;
  }

  // Waits for a frame; none once the queue is closed and empty.
  std::optional<frame_t> pop() {
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [&] { return m_closed || !m_frames.empty(); });
    if (m_frames.empty()) return std::nullopt;
    frame_t frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_room.notify_one();
    return frame;
  }

  // No more frames come; pop() returns the ones still queued.
  void close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_ready.notify_all();
    m_room.notify_all();
  }

  // Frame buffers given back by the consumer, so that steady work allocates nothing.
  void recycle(std::vector<unsigned char> buffer) {
    std::lock_guard lock(m_mutex);
    if (m_spare.size() < m_capacity + 2) m_spare.push_back(std::move(buffer));
  }
  std::vector<unsigned char> spare() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::vector<unsigned char> buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
  }

 private:
  std::size_t m_capacity;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::condition_variable m_room;
  std::deque<frame_t> m_frames;
  std::vector<std::vector<unsigned char>> m_spare;
  bool m_closed = false;
};

}  // namespace hokuva_render
