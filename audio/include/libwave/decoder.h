#pragma once
// Decoders turn the data chunk of a sound object into sample blocks and push
// them, on a playback's worker thread, into that playback's sink.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace libwave {

class wave_t;

// The sink of one playback.
class send_t {
 public:
  explicit send_t(wave_t* wave) : m_wave(wave) {}
  virtual bool send(const void* data, std::size_t bytes) = 0;
  virtual ~send_t() {}

  // Ends this playback's worker alone (the sound object's stop flag ends
  // them all): it sends no more and leaves its wait at once.
  void cancel();
  bool cancelled() const { return m_cancel; }
  // Sleeps up to ms milliseconds; false when cancelled or stopped first.
  // A sink that plays nothing may end the wait at once.
  virtual bool pause_for(std::uint64_t ms);

  wave_t* m_wave;

 private:
  std::atomic<bool> m_cancel{false};
  std::mutex m_mutex;
  std::condition_variable m_wake;
};

class decoder_t {
 public:
  explicit decoder_t(wave_t* wave) : m_wave(wave) {}
  decoder_t(const decoder_t&) = delete;
  decoder_t& operator=(const decoder_t&) = delete;

  // Width of the samples delivered.
  virtual unsigned bits() const;
  virtual bool decoding(send_t* sink) = 0;
  virtual ~decoder_t() = 0;

  wave_t* m_wave;
};

// Passes the stored samples through, in place.
class pcmraw_t : public decoder_t {
 public:
  using decoder_t::decoder_t;
  bool decoding(send_t* sink) override;
};

// Expands 4-bit IMA ADPCM into interleaved 16-bit PCM.
class adpcm_t : public decoder_t {
 public:
  using decoder_t::decoder_t;
  unsigned bits() const override { return 16; }
  bool decoding(send_t* sink) override;
};

extern const std::uint16_t step_idx[89];

// One IMA ADPCM nibble: updates the sample and the step index in place.
void SubDecd(short& sample, unsigned char& index, unsigned char nibble);

decoder_t* decoder_dispatch(wave_t* w);

// A worker's entry: runs the decoder of the sink's sound; null on success.
void* support(void* arg);

}  // namespace libwave
