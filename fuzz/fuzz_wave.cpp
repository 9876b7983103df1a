// WAVE files: whatever loads is decoded by the decoder its format chooses
// (PCM passed through in place, or IMA ADPCM), once through and looping
// until stopped; a block sent in place lies inside the file.
#include <memory>

#include "fuzz_input.h"
#include "libwave/decoder.h"
#include "libwave/wave.h"


namespace {

class plain_wave : public libwave::wave_t {
 public:
  bool load(const char* filename) override { return wave_t::load(filename); }
};

class checking_sink : public libwave::send_t {
 public:
  checking_sink(libwave::wave_t* w, bool in_place, std::size_t stop_after)
      : send_t(w), m_in_place(in_place), m_stop_after(stop_after) {}
  bool send(const void* data, std::size_t bytes) override {
    const auto* p = static_cast<const unsigned char*>(data);
    if (m_in_place && (p < m_wave->m_image.begin() || p + bytes > m_wave->m_image.end()))
      fuzz::fault("a block sent in place lies outside the file");
    // Touches every byte, so a block that is not all there shows.
    volatile unsigned char sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum = sum + p[i];
    if (++m_sends >= m_stop_after) m_wave->m_stop = true;
    return true;
  }
  // The ADPCM decoder waits out the sound's playing time, as a playback must
  // while the device plays its copy. Here nothing plays: every wait ends at
  // once, so that an input costs its decoding only.
  bool pause_for(std::uint64_t) override { return !cancelled() && !m_wave->m_stop; }

 private:
  bool m_in_place;
  std::size_t m_stop_after;
  std::size_t m_sends = 0;
};

// The decoder the file's format chooses, as a playback's worker runs it.
void decode(plain_wave& w, std::uint64_t start, bool loop) {
  w.m_readpos = start;
  w.m_stop = false;
  w.m_loop = loop;
  const std::unique_ptr<libwave::decoder_t> decoder(libwave::decoder_dispatch(&w));
  if (!decoder) return;
  const bool in_place = dynamic_cast<libwave::pcmraw_t*>(decoder.get()) != nullptr;
  checking_sink sink(&w, in_place, loop ? 8 : std::size_t(1) << 20);
  decoder->decoding(&sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::memory_file file(data, size);
  plain_wave w;
  if (!w.load(file.path())) return 0;
  const std::uint64_t start = w.m_readpos;
  for (bool loop : {false, true}) decode(w, start, loop);
  w.m_stop = true;
  return 0;
}
