/*
 * Writes a two-channel WAVE file with generated timecode on one channel and optional music on the
 * other. The header goes out first and already states the final length, so the loop after it must
 * deliver exactly that many sample frames. Each pass takes one block from the generator, lays
 * music beside it, interleaves the two and appends the bytes. The output is committed only after
 * every write has succeeded; a failure once it is open discards it.
 */
#include "hokuva/crew/timecode_wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hokuva/crew/timecode.h"
#include "libutils/error.h"
#include "libutils/output_file.h"

namespace hokuva {

namespace {

constexpr int k_channels = 2;
// The longest file written: a show of the longest a script may have and the
// longest lead-in.
constexpr double k_longest_s = 25 * 3600.0;

// Low byte first, as RIFF needs whatever the host's byte order: 0x1234 becomes 34 12. Bits above
// the lowest 16 are dropped.
void put_u16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(value & 0xff);
  out.push_back((value >> 8) & 0xff);
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  put_u16(out, value & 0xffff);
  put_u16(out, value >> 16);
}

// The tag must have at least four characters; exactly four are copied, without a terminator.
void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void put_u64(std::vector<uint8_t>& out, uint64_t value) {
  put_u32(out, static_cast<uint32_t>(value & 0xffffffffu));
  put_u32(out, static_cast<uint32_t>(value >> 32));
}

// RIFF WAVE header for `frames` sample frames: PCM for 16 bits, IEEE float
// (with the fact chunk that non-PCM data carries) for 32. Past what a
// 32-bit size can say, an RF64 header: the sizes go in its ds64 chunk and
// the 32-bit fields hold 0xFFFFFFFF.
std::vector<uint8_t> wav_header(const timecode_wav_t& settings, uint64_t frames) {
  const bool is_float = settings.m_format == wav_sample_t::float32;
  const uint32_t bytes_per_sample = is_float ? 4 : 2;
  const uint64_t data_bytes = frames * k_channels * bytes_per_sample;
  // The float format chunk is two bytes longer for the extension size, written below as 0. The
  // fact chunk takes 12: an 8-byte chunk header and a 4-byte count.
  const uint32_t fmt_bytes = is_float ? 18 : 16;
  const uint32_t fact_bytes = is_float ? 12 : 0;
  // Counts everything after the size field itself: for 16 bits, 4 + 8 + 16 + 0 + 8 = 36 bytes plus
  // the data.
  const uint64_t riff_bytes = 4 + 8 + fmt_bytes + fact_bytes + 8 + data_bytes;
  const bool rf64 = riff_bytes > settings.m_rf64_above;
  constexpr uint32_t in_ds64 = 0xffffffffu;
  std::vector<uint8_t> out;
  put_tag(out, rf64 ? "RF64" : "RIFF");
  put_u32(out, rf64 ? in_ds64 : static_cast<uint32_t>(riff_bytes));
  put_tag(out, "WAVE");
  if (rf64) {
    put_tag(out, "ds64");
    put_u32(out, 28);
    // The ds64 chunk adds 36 bytes that riff_bytes left out: its 8-byte header and 28 bytes of
    // content.
    put_u64(out, riff_bytes + 36);
    put_u64(out, data_bytes);
    put_u64(out, frames);
    put_u32(out, 0);  // no table of other chunks' sizes
  }
  put_tag(out, "fmt ");
  put_u32(out, fmt_bytes);
  put_u16(out, is_float ? 3 : 1);
  put_u16(out, k_channels);
  put_u32(out, settings.m_sample_rate);
  put_u32(out, settings.m_sample_rate * k_channels * bytes_per_sample);
  put_u16(out, k_channels * bytes_per_sample);
  put_u16(out, bytes_per_sample * 8);
  if (is_float) {
    put_u16(out, 0);
    put_tag(out, "fact");
    put_u32(out, 4);
    put_u32(out, rf64 || frames > in_ds64 ? in_ds64 : static_cast<uint32_t>(frames));
  }
  put_tag(out, "data");
  put_u32(out, rf64 ? in_ds64 : static_cast<uint32_t>(data_bytes));
  return out;
}

void put_sample(std::vector<uint8_t>& out, float value, bool is_float) {
  value = std::clamp(value, -1.0f, 1.0f);
  if (is_float) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
  } else {
    // Scaling by 32767 keeps both ends in range: -1 gives -32767 and 1 gives 32767.
    put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(value * 32767.0f))));
  }
}

}  // namespace

timecode_wav_t timecode_wav_of(const crew_show_t& show) {
  timecode_wav_t settings;
  settings.m_fps = show.m_fps;
  settings.m_lead_in_s = show.m_lead_in_s;
  settings.m_start_hour = show.m_start_hour;
  settings.m_duration_s = show.m_duration_s;
  return settings;
}

bool write_timecode_wav(const std::string& path, const timecode_wav_t& settings,
                        const music_reader_t& music) {
  const char* const named = settings.m_name.empty() ? path.c_str() : settings.m_name.c_str();
  const double seconds = settings.m_lead_in_s + settings.m_duration_s;
  // The negated comparison also refuses a NaN length, which would pass `seconds <= 0`.
  if (settings.m_sample_rate <= 0 || settings.m_lead_in_s < 0 || seconds <= 0 || !(seconds <= k_longest_s)) {
    libutils::report("%s: a timecode file of %.2f s cannot be written", named, seconds);
    return false;
  }
  timecode_t start;
  start.m_hours = settings.m_start_hour;
  ltc_generator_t generator(settings.m_sample_rate, settings.m_fps, start);
  if (!generator.valid()) return false;

  libutils::output_file_t file;
  if (!file.open(path)) {
    libutils::report("%s: %s", named, file.reason().c_str());
    return false;
  }
  // Total and lead-in are each rounded once to whole frames, so no error builds up from block to
  // block: 1.5 s at 48000 Hz is 72000 frames.
  const uint64_t frames = static_cast<uint64_t>(std::llround(seconds * settings.m_sample_rate));
  const uint64_t lead_in_frames =
      static_cast<uint64_t>(std::llround(settings.m_lead_in_s * settings.m_sample_rate));
  const bool is_float = settings.m_format == wav_sample_t::float32;
  std::vector<uint8_t> bytes = wav_header(settings, frames);
  bool ok = file.write(bytes.data(), bytes.size());

  std::vector<uint8_t> ltc;
  std::vector<float> mix;
  bool music_left = static_cast<bool>(music);
  uint64_t written = 0;
  while (ok && written < frames) {
    ltc.clear();
    generator.next_frame(ltc);
    // Cuts the last block to the length the header promised: with 1000 frames left, a block of
    // 1920 gives 1000.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(ltc.size(), frames - written));
    // Frames are still due here, so zero means the generator gave nothing; without this exit the
    // loop would never end.
    if (count == 0) {
      ok = false;
      break;
    }
    // Music from show time 0 on; silence through the lead-in and after its end.
    mix.assign(count, 0.0f);
    // With a lead-in of 2500 frames, 1920 written and a block of 1920, the first 580 stay silent
    // and music fills the other 1340.
    const uint32_t silent =
        written < lead_in_frames ? static_cast<uint32_t>(std::min<uint64_t>(count, lead_in_frames - written)) : 0;
    if (music_left && silent < count) {
      const size_t given = music(mix.data() + silent, count - silent);
      // A short read marks the end of the music, and the reader is not called again.
      if (given < count - silent) music_left = false;
    }
    bytes.clear();
    for (uint32_t i = 0; i < count; ++i) {
      // Timecode samples are unsigned bytes centred on 128: 0 becomes -1, 128 becomes 0 and 255
      // about 0.992.
      const float code = (static_cast<float>(ltc[i]) - 128.0f) / 128.0f;
      const float left = settings.m_timecode_channel == 0 ? code : mix[i];
      const float right = settings.m_timecode_channel == 0 ? mix[i] : code;
      put_sample(bytes, left, is_float);
      put_sample(bytes, right, is_float);
    }
    ok = file.write(bytes.data(), bytes.size());
    written += count;
  }
  if (ok && file.commit()) return true;
  libutils::report("%s: the timecode file could not be written: %s", named,
                   file.reason().empty() ? "the timecode generator stopped" : file.reason().c_str());
  file.discard();
  return false;
}

bool write_timecode_wav(const std::string& path, const timecode_wav_t& settings,
                        std::span<const float> music) {
  size_t at = 0;
  // The position is captured by reference, so successive calls walk through the span; the call
  // that runs past its end returns fewer samples, which stops the reading.
  return write_timecode_wav(path, settings, [&](float* out, size_t count) {
    const size_t given = std::min(count, music.size() - at);
    std::copy_n(music.data() + at, given, out);
    at += given;
    return given;
  });
}

}  // namespace hokuva
