#include "libwave/decode_all.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "libwave/decoder.h"
#include "libwave/wave.h"
#include "libwave/xaudio2.h"
#include "libutils/regular_file.h"

namespace libwave {

namespace {

// A sound object that only parses its file: nothing is played.
class file_wave_t : public wave_t {
 public:
  // wave_t::load is pure virtual, so this override is needed to make the class concrete; the
  // qualified call runs the base's own body.
  bool load(const char* filename) override { return wave_t::load(filename); }
  ~file_wave_t() override = default;
};

// Keeps a copy of what a decoder sends.
class copy_sink_t : public send_t {
 public:
  using send_t::send_t;
  // The result must stay true: pcmraw_t::decoding gives up with false as soon as a send is
  // refused.
  bool send(const void* data, std::size_t bytes) override {
    const auto* p = static_cast<const unsigned char*>(data);
    m_bytes.insert(m_bytes.end(), p, p + bytes);
    return true;
  }
  std::vector<unsigned char> m_bytes;
};

// Little-endian bytes are gathered, then shifted up so that the sample's sign bit lands in bit 31;
// the signed shift back down copies it. The three bytes 00 00 80 give 0x800000, then 0x80000000,
// then -8388608. Takes 1 to 4 bytes: with 0 the shift would be 32, which is undefined.
std::int32_t read_signed(const unsigned char* p, unsigned bytes) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  const unsigned shift = 32 - 8 * bytes;
  return static_cast<std::int32_t>(v << shift) >> shift;
}

bool convert_pcm(const std::vector<unsigned char>& bytes, unsigned tag, unsigned bits, decoded_sound_t& out,
                 std::string& reason) {
  const unsigned width = bits / 8;
  const bool is_float = tag == 3;
  if (bits % 8 != 0 || width == 0 || width > 8 || (is_float && width != 4 && width != 8) ||
      (!is_float && width > 4)) {
    reason = "has " + std::to_string(bits) + "-bit samples, which cannot be decoded";
    return false;
  }
  // Rounds down, so bytes short of a last whole sample are dropped.
  const std::size_t count = bytes.size() / width;
  out.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = bytes.data() + i * width;
    float v = 0.0f;
    if (is_float && width == 4) {
      std::memcpy(&v, p, 4);
    } else if (is_float) {
      double d = 0.0;
      std::memcpy(&d, p, 8);
      v = static_cast<float>(d);
    } else if (width == 1) {
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes about 0.992.
      v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    } else {
      // Divides by the magnitude of the most negative value, 32768 for 16 bits, so -32768 maps to
      // exactly -1. The division is done in double because a float cannot hold every 32-bit sample
      // exactly.
      v = static_cast<float>(static_cast<double>(read_signed(p, width)) / static_cast<double>(1u << (8 * width - 1)));
    }
    // NaN or infinite samples are silence before they reach a mixer.
    out.samples[i] = std::isfinite(v) ? v : 0.0f;
  }
  return true;
}

// IMA ADPCM blocks: per channel a header of sample and step index, then the
// nibbles, low first; with several channels they take turns by 4 bytes.
void decode_adpcm(const unsigned char* data, std::size_t size, std::size_t align, unsigned channels,
                  decoded_sound_t& out) {
  // Serves as both the header size and the size of one interleaved group, since each takes 4 bytes
  // per channel.
  const std::size_t head = 4 * static_cast<std::size_t>(channels);
  std::vector<short> sample(channels);
  std::vector<unsigned char> index(channels);
  std::vector<float> group(8 * static_cast<std::size_t>(channels));
  for (std::size_t pos = 0; pos < size; pos += align) {
    const std::size_t len = std::min(align, size - pos);
    if (len < head) break;
    const unsigned char* p = data + pos;
    for (unsigned c = 0; c < channels; ++c) {
      // The header's sample is itself the block's first frame, and it restarts the predictor, so
      // no block depends on the one before.
      sample[c] = static_cast<short>(p[4 * c] | p[4 * c + 1] << 8);
      index[c] = p[4 * c + 2] > 88 ? 88 : p[4 * c + 2];
      out.samples.push_back(sample[c] / 32768.0f);
    }
    if (channels == 1) {
      for (std::size_t k = head; k < len; ++k) {
        SubDecd(sample[0], index[0], p[k] & 0x0f);
        out.samples.push_back(sample[0] / 32768.0f);
        SubDecd(sample[0], index[0], p[k] >> 4);
        out.samples.push_back(sample[0] / 32768.0f);
      }
      continue;
    }
    // An incomplete last group is dropped. A stereo block of 24 bytes has an 8-byte header and two
    // groups, giving 1 + 2 * 8 = 17 frames.
    for (std::size_t k = head; k + head <= len; k += head) {
      for (unsigned c = 0; c < channels; ++c) {
        for (unsigned b = 0; b < 4; ++b) {
          const unsigned char byte = p[k + 4 * c + b];
          SubDecd(sample[c], index[c], byte & 0x0f);
          group[(2 * b) * channels + c] = sample[c] / 32768.0f;
          SubDecd(sample[c], index[c], byte >> 4);
          // Byte b holds frames 2b and 2b + 1 of its channel. In stereo, the high nibble of byte 2
          // for channel 1 is frame 5, slot 5 * 2 + 1 = 11.
          group[(2 * b + 1) * channels + c] = sample[c] / 32768.0f;
        }
      }
      out.samples.insert(out.samples.end(), group.begin(), group.end());
    }
  }
}

}  // namespace

bool decode_all(const char* filename, decoded_sound_t& out, std::string& reason) {
  out = decoded_sound_t{};
  // A FIFO would block here, a device never end.
  if (const std::string problem = libutils::regular_file_problem(filename, libutils::music_file); !problem.empty()) {
    const bool refused = problem.rfind("is ", 0) == 0;  // not a regular file, or too large
    reason = refused ? problem : "cannot be read";
    return false;
  }
  // Told apart here so that a file of another kind gets one line, not two.
  char head[12] = {};
  std::ifstream(filename, std::ios::binary).read(head, sizeof head);
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    reason = "is not a RIFF/WAVE sound file";
    return false;
  }
  file_wave_t wave;
  if (!wave.load(filename) || !wave.m_decoder) {
    reason = "is not a RIFF/WAVE sound file";
    return false;
  }
  out.channels = wave.channels();
  out.rate = wave.samples_per_sec();
  if (out.channels == 0 || out.rate == 0) {
    reason = "has no channels or no sample rate";
    return false;
  }
  // A device's rates, as playback has them: a header outside them is
  // damaged or hostile, and converting it would cost without bound.
  if (out.rate < lowest_rate || out.rate > highest_rate) {
    reason = "sample rate " + std::to_string(out.rate) + " Hz is outside " + std::to_string(lowest_rate) + " to " +
             std::to_string(highest_rate) + " Hz";
    out = decoded_sound_t{};
    return false;
  }
  const std::size_t end = wave.m_readpos + wave.data_size();
  if (end > wave.m_image.size()) {
    reason = "ends inside its data chunk";
    return false;
  }
  if (wave.effective_tag() == 0x11) {
    if (wave.block_align() <= 4 * out.channels) {
      reason = "has IMA ADPCM blocks too small to decode";
      return false;
    }
    decode_adpcm(wave.m_image.begin() + wave.m_readpos, wave.data_size(), wave.block_align(), out.channels, out);
  } else {
    if (wave.effective_tag() != 1 && wave.effective_tag() != 3) {
      reason = "has a sample format that cannot be decoded";
      return false;
    }
    // The PCM decoder hands over whole blocks in place, once.
    copy_sink_t sink(&wave);
    wave.m_loop = false;
    wave.m_stop = false;
    if (!wave.m_decoder->decoding(&sink)) {
      reason = "cannot be decoded";
      return false;
    }
    if (!convert_pcm(sink.m_bytes, wave.effective_tag(), wave.bits_per_sample(), out, reason)) return false;
  }
  out.samples.resize(out.frames() * out.channels);
  return true;
}

}  // namespace libwave
