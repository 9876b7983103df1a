/*
 * Loads a WAV file as one byte image, checks its chunks and reads the format and length from those
 * bytes. load walks forward with walker_t from RIFF to the data chunk, reports the first mismatch
 * and makes the decoder only when every check has passed. The chunk pointers aim into m_image, so
 * load resets them before it replaces the image. The format accessors give 0 until a format chunk
 * has been reached, and msec builds on them. play and stop here handle only the flags and the
 * join; the deriving class starts the worker in m_thread.
 */
#include "libwave/wave.h"

#include <cstring>

#include "libutils/error.h"
#include "libwave/decoder.h"

namespace libwave {

namespace {

constexpr char s_truncated[] = ": truncated file.";
constexpr char s_past_end[] = ": chunk past end of file.";

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Byte offsets of the format fields from the start of the file.
enum : std::size_t {
  ofs_tag = 20,
  ofs_channels = 22,
  ofs_rate = 24,
  ofs_avg = 28,
  ofs_align = 32,
  ofs_bits = 34,
  ofs_samples_per_block = 38,
  ofs_subformat = 44,
  ofs_fields_end = 36,
};

// The chunk walk over the image, never reading past its end.
class walker_t {
 public:
  walker_t(const char* filename, unsigned char* image, std::size_t size)
      : m_name(filename), m_image(image), m_size(size) {}

  std::size_t avail(std::uint64_t pos) const { return pos >= m_size ? 0 : m_size - pos; }
  // Compares n with the bytes left instead of adding it to pos, so a huge n cannot wrap: at pos 40
  // of 48 bytes, n = 8 fits and n = 9 does not.
  bool has(std::uint64_t pos, std::uint64_t n) const { return pos <= m_size && n <= m_size - pos; }
  bool is(std::uint64_t pos, const char* id) const { return has(pos, 4) && std::memcmp(m_image + pos, id, 4) == 0; }
  // Past the end this gives the end pointer, which may be kept but not read; load stores such
  // pointers before it checks the position.
  unsigned char* at(std::uint64_t pos) const { return m_image + (pos < m_size ? pos : m_size); }
  // Reads bytes pos + 4 to pos + 7 unchecked, so callers first make sure that they exist.
  std::uint32_t body(std::uint64_t pos) const { return le32(m_image + pos + 4); }

  // The line: file name, ": ", the (at most four) bytes found, the message.
  bool report(std::uint64_t pos, const char* message) const {
    const std::size_t n = avail(pos) < 4 ? avail(pos) : 4;
    std::string line = std::string(m_name) + ": ";
    line.append(reinterpret_cast<const char*>(at(pos)), n);
    libutils::report_line(line + message);
    return false;
  }

  // Skips an optional chunk with this identifier; false after a report.
  bool skip(std::uint64_t& pos, const char* id) const {
    if (!has(pos, 8)) return true;
    if (!is(pos, id)) return true;
    // The sum is 64-bit, so a size near 4 GiB cannot wrap round to a valid position. A 4-byte body
    // at 36 moves pos to 48.
    const std::uint64_t next = pos + 8 + body(pos);
    if (next > m_size) return report(pos, s_past_end);
    pos = next;
    return true;
  }

 private:
  const char* m_name;
  unsigned char* m_image;
  std::size_t m_size;
};

}  // namespace

wave_t::wave_t() {}

wave_t::~wave_t() {
  free();
  m_image.clear();
}

bool wave_t::play(bool loop) {
  m_loop = loop;
  m_stop = false;
  return true;
}

bool wave_t::stop() {
  if (m_stop) return true;
  m_stop = true;
  void* result = nullptr;
  m_thread.join(&result);
  return result == nullptr;
}

unsigned wave_t::listdevices() { return 1; }

void wave_t::free() {
  delete m_decoder;
  m_decoder = nullptr;
}

bool wave_t::load(const char* filename) {
  // The image is replaced, so nothing parsed from the old one stays usable.
  free();
  m_riff = m_wave = m_fmt = m_pad = m_fact = m_list = m_data = nullptr;
  m_fmtima = m_fmtext = nullptr;
  m_image.clear();
  // Without a name the buffer would load as empty, and the report would put the
  // error stream into a failed state for good.
  if (!filename) return false;
  if (!m_image.load(0, filename, libutils::e_prot_readonly, 0, false, nullptr)) return false;
  const walker_t w(filename, m_image.begin(), m_image.size());

  m_readpos = 0;
  m_riff = w.at(m_readpos);
  if (!w.has(m_readpos, 4)) return w.report(m_readpos, s_truncated);
  if (!w.is(m_readpos, WAVESTR_RIFF)) return w.report(m_readpos, ": not RIFF file.");

  m_readpos += 8;
  m_wave = w.at(m_readpos);
  if (!w.has(m_readpos, 4)) return w.report(m_readpos, s_truncated);
  if (!w.is(m_readpos, WAVESTR_WAVE)) return w.report(m_readpos, ": not WAVE file.");

  m_readpos += 4;
  m_fmt = w.at(m_readpos);
  if (!w.has(m_readpos, 4)) return w.report(m_readpos, s_truncated);
  if (!w.is(m_readpos, WAVESTR_fmt)) return w.report(m_readpos, ": not FMT chunk.");
  if (!w.has(0, ofs_fields_end)) return w.report(m_readpos, s_truncated);
  const std::uint64_t fmt_size = w.body(m_readpos);

  m_readpos += 24;
  m_fmtima = m_fmtext = reinterpret_cast<std::uint16_t*>(w.at(m_readpos));
  // The format body starts at 20 and may be longer than its 16 fixed bytes: a size of 16 leads to
  // 36, 18 to 38 and 40 to 60.
  m_readpos = m_readpos + fmt_size - 16;
  if (m_readpos > m_image.size()) return w.report(12, s_past_end);

  m_pad = w.at(m_readpos);
  if (!w.skip(m_readpos, WAVESTR_pad)) return false;
  m_fact = w.at(m_readpos);
  if (!w.skip(m_readpos, WAVESTR_fact)) return false;
  m_list = w.at(m_readpos);
  if (!w.skip(m_readpos, WAVESTR_LIST)) return false;

  m_data = w.at(m_readpos);
  if (!w.has(m_readpos, 8)) return w.report(m_readpos, s_truncated);
  if (!w.is(m_readpos, WAVESTR_data)) return w.report(m_readpos, ": not DATA chunk.");
  if (!w.has(m_readpos + 8, w.body(m_readpos))) return w.report(m_readpos, s_past_end);

  // Values that would leave a decoder or the duration dividing by zero.
  const char* bad = nullptr;
  // For tags other than 0x11, xaudio2_t::load divides by bits / 8, which is 0 below 8 bits. For
  // 0x11, a stereo block must be larger than 8 bytes.
  if (block_align() == 0)
    bad = ": block align is 0.";
  else if (channels() == 0)
    bad = ": no channels.";
  else if (effective_tag() == 0x11 && block_align() <= 4u * channels())
    bad = ": block align too small for IMA ADPCM.";
  else if (effective_tag() != 0x11 && bits_per_sample() < 8)
    bad = ": fewer than 8 bits per sample.";
  if (bad) return w.report(12, bad);

  m_readpos += 8;
  m_decoder = decoder_dispatch(this);
  return true;
}

// Samples of 8 bits or more are counted by frame size: 176400 bytes of 16-bit stereo are 44100
// frames, 1000 ms at 44100 Hz. Smaller ones are counted in bits: 11025 bytes of 4-bit mono are
// 22050 frames. Zero channels, bits or rate give 0.
unsigned wave_t::msec() const {
  const std::uint32_t size = data_size();
  const std::uint32_t ch = channels();
  const std::uint32_t bits = bits_per_sample();
  const std::uint32_t rate = samples_per_sec();
  std::uint32_t frames = 0;
  if (bits >= 8) {
    const std::uint32_t frame_bytes = (ch * bits) / 8;
    if (frame_bytes == 0) return 0;
    frames = size / frame_bytes;
  } else {
    if (ch * bits == 0) return 0;
    frames = (size * 8) / (ch * bits);
  }
  if (rate == 0) return 0;
  // frames * 1000 outgrows 32 bits from 4294968 frames, about 97 s at 44100 Hz, hence the wider
  // product.
  return static_cast<unsigned>(static_cast<std::uint64_t>(frames) * 1000 / rate);
}

namespace {
// A 16- or 32-bit field of the image, 0 where the image does not reach.
template <class T>
T field(const libutils::ofsvector<unsigned char, libutils::alloc_new>& image, std::size_t ofs) {
  if (ofs + sizeof(T) > image.size()) return 0;
  const unsigned char* p = image.begin() + ofs;
  return sizeof(T) == 2 ? static_cast<T>(le16(p)) : static_cast<T>(le32(p));
}
}  // namespace

std::uint16_t wave_t::format_tag() const { return m_fmt ? field<std::uint16_t>(m_image, ofs_tag) : 0; }

// A tag of 0xfffe defers to the subformat field, so IMA ADPCM is recognised whether 0x11 stands in
// the tag or there.
std::uint16_t wave_t::effective_tag() const {
  const std::uint16_t tag = format_tag();
  return tag == 0xfffe ? field<std::uint16_t>(m_image, ofs_subformat) : tag;
}

std::uint16_t wave_t::channels() const { return m_fmt ? field<std::uint16_t>(m_image, ofs_channels) : 0; }

std::uint32_t wave_t::samples_per_sec() const { return m_fmt ? field<std::uint32_t>(m_image, ofs_rate) : 0; }

std::uint32_t wave_t::avg_bytes_per_sec() const { return m_fmt ? field<std::uint32_t>(m_image, ofs_avg) : 0; }

std::uint16_t wave_t::block_align() const { return m_fmt ? field<std::uint16_t>(m_image, ofs_align) : 0; }

std::uint16_t wave_t::bits_per_sample() const { return m_fmt ? field<std::uint16_t>(m_image, ofs_bits) : 0; }

// The field lies 18 bytes into the format body, so it has a meaning only when that body holds at
// least 20 bytes; after a 16-byte body the same offset falls in the next chunk.
std::uint16_t wave_t::samples_per_block() const {
  return m_fmt ? field<std::uint16_t>(m_image, ofs_samples_per_block) : 0;
}

std::uint32_t wave_t::data_size() const {
  if (!m_data || static_cast<std::size_t>(m_data - m_image.begin()) + 8 > m_image.size()) return 0;
  return le32(m_data + 4);
}

}  // namespace libwave
