#pragma once
// The concrete sound object: each playback gets a source voice of its own
// and a worker thread that feeds it from the decoder.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "libwave/decoder.h"
#include "libwave/engine.h"
#include "libwave/myxaudio2.h"
#include "libwave/wave.h"

namespace libwave {

// The process's device layer; created by the first init and never deleted.
extern MyXAudio2* s_pxaudio;

// Playbacks of one sound object sounding at once: a play beyond them retires
// the oldest.
inline constexpr std::size_t max_playbacks = 64;
// Sample rates a device plays; a file outside them is refused at load.
inline constexpr std::uint32_t lowest_rate = 1000;
inline constexpr std::uint32_t highest_rate = 768000;

class xaudio2_t : public wave_t {
 public:
  class buffer_t : public send_t {
   public:
    explicit buffer_t(xaudio2_t* owner) : send_t(owner) {}
    bool send(const void* data, std::size_t bytes) override;
    ~buffer_t() override {}

    bool m_first = true;
    source_voice_t* m_voice = nullptr;
    // The playback's worker; joined exactly once, before the sink goes.
    libutils::thread_t m_worker;
    bool m_running = false;
    std::atomic<bool> m_done{false};
  };

  explicit xaudio2_t(std::size_t device);
  ~xaudio2_t() override;

  bool load(const char* filename) override;
  bool play(bool loop) override;
  bool stop() override;
  unsigned listdevices() override;

  bool init(std::size_t device);
  bool clear();
  // One playback sounding from a point in space, heard by the listener
  // (listen_from), fainter beyond `reference` metres, and starting after
  // `delay` seconds of silence (0 and up, at most 10).
  bool play_from(const place_t& at, float reference, double delay = 0);

  // Playbacks in the queue: started and not yet retired.
  std::size_t playbacks() const { return m_queue.size(); }
  const std::deque<buffer_t>& queue() const { return m_queue; }

  tWAVEFORMATEXTENSIBLE m_format{};

 private:
  static void* worker(void* arg);
  // Destroys the voices at the front whose worker has ended and whose
  // buffers have all played.
  void retire_finished();
  // Ends every playback: stop flag, silence, join, destroy.
  void retire_all();
  // Ends the oldest playback alone, sounding or not.
  void retire_oldest();
  void lead_in(buffer_t& sink, double seconds);
  // m_stop is set: wakes the sink's worker until it has ended, then joins it.
  void* finish(buffer_t& sink);
  void pop_front();

  std::deque<buffer_t> m_queue;
  buffer_t* m_latest = nullptr;  // the sink whose worker m_thread holds
  const place_t* m_place = nullptr;  // where the playback being started sounds from
  float m_reference = 1;
  double m_delay = 0;
  bool m_playable = false;
};

// Seconds between a playback's start and its first sample reaching the ear.
double output_latency();

// Where the listener of placed playbacks stands and looks (up: its top).
bool listen_from(const place_t& at, const place_t& forward, const place_t& up);

}  // namespace libwave
