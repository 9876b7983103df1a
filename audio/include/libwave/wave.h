#pragma once
// The sound object: one RIFF/WAVE file held in memory, its parsed chunks,
// and the state a playback shares with its worker thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "libutils/ofsvector.h"
#include "libutils/thread.h"

namespace libwave {

class decoder_t;

// Chunk identifiers, compared as four bytes.
inline constexpr char WAVESTR_RIFF[] = "RIFF";
inline constexpr char WAVESTR_WAVE[] = "WAVE";
inline constexpr char WAVESTR_fmt[] = "fmt ";
inline constexpr char WAVESTR_pad[] = "PAD ";
inline constexpr char WAVESTR_fact[] = "fact";
inline constexpr char WAVESTR_LIST[] = "LIST";
inline constexpr char WAVESTR_data[] = "data";

class wave_t {
 public:
  wave_t();
  wave_t(const wave_t&) = delete;
  wave_t& operator=(const wave_t&) = delete;

  virtual bool load(const char* filename) = 0;
  virtual bool play(bool loop);
  virtual bool stop();
  virtual unsigned listdevices();
  virtual ~wave_t() = 0;

  // Playing time of the data chunk from the file's own format fields.
  unsigned msec() const;
  void free();

  // The format fields of the loaded file.
  std::uint16_t format_tag() const;
  // The sub-format of an extensible file, the format tag otherwise.
  std::uint16_t effective_tag() const;
  std::uint16_t channels() const;
  std::uint32_t samples_per_sec() const;
  std::uint32_t avg_bytes_per_sec() const;
  std::uint16_t block_align() const;
  std::uint16_t bits_per_sample() const;
  std::uint16_t samples_per_block() const;
  std::uint32_t data_size() const;

  unsigned char* m_riff = nullptr;
  unsigned char* m_wave = nullptr;
  unsigned char* m_fmt = nullptr;
  std::uint16_t* m_fmtima = nullptr;
  std::uint16_t* m_fmtext = nullptr;
  unsigned char* m_pad = nullptr;
  unsigned char* m_fact = nullptr;
  unsigned char* m_list = nullptr;
  unsigned char* m_data = nullptr;
  libutils::ofsvector<unsigned char, libutils::alloc_new> m_image;
  std::uint64_t m_readpos = 0;
  std::atomic<bool> m_loop{false};
  libutils::thread_t m_thread;
  std::atomic<bool> m_stop{true};
  decoder_t* m_decoder = nullptr;
};

// A new sound object playing on output device `device` (0: the default).
wave_t* wave_dispatch(std::size_t device);

}  // namespace libwave
