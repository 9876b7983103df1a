#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "libutils/error.h"
#include "libwave/decoder.h"
#include "libwave/report.h"
#include "libwave/wave.h"

namespace libwave {

const std::uint16_t step_idx[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {
constexpr unsigned char s_max_index = 88;
constexpr int s_index_adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
}  // namespace

void SubDecd(short& sample, unsigned char& index, unsigned char nibble) {
  if (index > s_max_index) index = s_max_index;
  const unsigned step = step_idx[index];
  unsigned diff = step >> 3;
  if (nibble & 4) diff += step;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 1) diff += step >> 2;
  int value = sample;
  if (nibble & 8) {
    value -= static_cast<int>(diff);
    if (value < -32768) value = -32768;
  } else {
    value += static_cast<int>(diff);
    if (value > 32767) value = 32767;
  }
  sample = static_cast<short>(value);
  int next = index + s_index_adjust[nibble & 7];
  if (next < 0) next = 0;
  if (next > s_max_index) next = s_max_index;
  index = static_cast<unsigned char>(next);
}

unsigned decoder_t::bits() const { return m_wave->bits_per_sample(); }

decoder_t::~decoder_t() {}

bool pcmraw_t::decoding(send_t* sink) {
  wave_t& w = *m_wave;
  const std::uint32_t align = w.block_align();
  if (align == 0) return false;
  for (;;) {
    const std::uint32_t remaining = w.data_size();
    const std::uint32_t r = remaining % align;
    // Repeats with every play and every loop: reported at most once a second.
    if (r != 0) report("remain % fc()->blk_size: " + std::to_string(r));
    if (w.m_stop || sink->cancelled()) return true;
    if (!sink->send(w.m_image.begin() + w.m_readpos, remaining - r)) return false;
    if (!w.m_loop) return true;
  }
}

namespace {

// Decodes IMA ADPCM blocks of the WAVE layout: per channel a 4-byte header
// (sample, step index, reserved), then for one channel every byte holds two
// samples, low nibble first; for more channels the channels take turns with
// 4 bytes (8 samples) each. Output frames are interleaved.
class block_decoder_t {
 public:
  explicit block_decoder_t(std::size_t channels)
      : m_channels(channels), m_sample(channels), m_index(channels), m_group(8 * channels) {}

  // Samples per channel that a block of len bytes yields.
  std::size_t frames(std::size_t len) const {
    const std::size_t head = 4 * m_channels;
    if (len < head) return 0;
    if (m_channels == 1) return 1 + 2 * (len - head);
    return 1 + 8 * ((len - head) / head);
  }

  void decode(const unsigned char* p, std::size_t len, std::vector<short>& out) {
    const std::size_t head = 4 * m_channels;
    for (std::size_t c = 0; c < m_channels; ++c) {
      m_sample[c] = static_cast<short>(p[4 * c] | p[4 * c + 1] << 8);
      m_index[c] = p[4 * c + 2] > s_max_index ? s_max_index : p[4 * c + 2];
      out.push_back(m_sample[c]);
    }
    p += head;
    len -= head;
    if (m_channels == 1) {
      short& s = m_sample[0];
      unsigned char& i = m_index[0];
      for (std::size_t k = 0; k < len; ++k) {
        SubDecd(s, i, p[k] & 0x0f);
        out.push_back(s);
        SubDecd(s, i, p[k] >> 4);
        out.push_back(s);
      }
      return;
    }
    for (; len >= head; p += head, len -= head) {
      for (std::size_t c = 0; c < m_channels; ++c) {
        for (std::size_t k = 0; k < 4; ++k) {
          const unsigned char byte = p[4 * c + k];
          SubDecd(m_sample[c], m_index[c], byte & 0x0f);
          m_group[(2 * k) * m_channels + c] = m_sample[c];
          SubDecd(m_sample[c], m_index[c], byte >> 4);
          m_group[(2 * k + 1) * m_channels + c] = m_sample[c];
        }
      }
      out.insert(out.end(), m_group.begin(), m_group.end());
    }
  }

 private:
  std::size_t m_channels;
  std::vector<short> m_sample;
  std::vector<unsigned char> m_index;
  std::vector<short> m_group;
};

}  // namespace

bool adpcm_t::decoding(send_t* sink) {
  wave_t& w = *m_wave;
  const std::size_t size = w.data_size();
  const std::size_t align = w.block_align();
  const std::size_t channels = w.channels();
  if (channels == 0 || align <= 4 * channels) return true;
  const unsigned char* start = w.m_image.begin() + w.m_readpos;
  block_decoder_t blocks(channels);
  std::vector<short> out;
  // Counted from the block size, which the decoder trusts, not the header.
  out.reserve(((size / align) * blocks.frames(align) + blocks.frames(size % align)) * channels);
  for (;;) {
    std::size_t pos = 0;
    for (; pos + align < size; pos += align) {
      blocks.decode(start + pos, align, out);
      if (w.m_stop || sink->cancelled()) return true;
    }
    if (size - pos >= 4 * channels) blocks.decode(start + pos, size - pos, out);
    sink->send(out.data(), out.size() * sizeof(short));

    // The engine plays the sound from its own copy; wait out its length, as
    // long as the header says but never longer than the samples handed over
    // play, so that a header that lies keeps no worker for minutes.
    const std::uint64_t rate = w.samples_per_sec();
    const std::uint64_t submitted = rate ? (out.size() / channels) * 1000 / rate : 0;
    if (!sink->pause_for(std::min<std::uint64_t>(w.msec(), submitted))) return true;
    if (w.m_stop || !w.m_loop || sink->cancelled()) return true;
    out.clear();
  }
}

void send_t::cancel() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancel = true;
  }
  m_wake.notify_all();
}

bool send_t::pause_for(std::uint64_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The stop flag is raised without a notification: look at it often.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!m_cancel && !m_wave->m_stop) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    m_wake.wait_for(lock, std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
  return false;
}

decoder_t* decoder_dispatch(wave_t* w) {
  if (w->effective_tag() == 0x11) return new adpcm_t(w);
  return new pcmraw_t(w);
}

void* support(void* arg) {
  auto* sink = static_cast<send_t*>(arg);
  wave_t* w = sink ? sink->m_wave : nullptr;
  if (!w || !w->m_decoder) return reinterpret_cast<void*>(1);
  return w->m_decoder->decoding(sink) ? nullptr : reinterpret_cast<void*>(1);
}

}  // namespace libwave
