#include "hokuva/timecode_wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hokuva/timecode.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

constexpr int k_channels = 2;

void put_u16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(value & 0xff);
  out.push_back((value >> 8) & 0xff);
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  put_u16(out, value & 0xffff);
  put_u16(out, value >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// RIFF WAVE header for `frames` sample frames: PCM for 16 bits, IEEE float
// (with the fact chunk that non-PCM data carries) for 32.
std::vector<uint8_t> wav_header(const timecode_wav_t& settings, uint32_t frames) {
  const bool is_float = settings.m_format == wav_sample_t::float32;
  const uint32_t bytes_per_sample = is_float ? 4 : 2;
  const uint32_t data_bytes = frames * k_channels * bytes_per_sample;
  const uint32_t fmt_bytes = is_float ? 18 : 16;
  const uint32_t fact_bytes = is_float ? 12 : 0;
  std::vector<uint8_t> out;
  put_tag(out, "RIFF");
  put_u32(out, 4 + 8 + fmt_bytes + fact_bytes + 8 + data_bytes);
  put_tag(out, "WAVE");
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
    put_u32(out, frames);
  }
  put_tag(out, "data");
  put_u32(out, data_bytes);
  return out;
}

void put_sample(std::vector<uint8_t>& out, float value, bool is_float) {
  value = std::clamp(value, -1.0f, 1.0f);
  if (is_float) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
  } else {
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
  if (settings.m_sample_rate <= 0 || settings.m_lead_in_s < 0 || seconds <= 0 ||
      seconds * settings.m_sample_rate > 0x3fffffff / (k_channels * 4)) {
    libutils::report("%s: a timecode file of %.2f s cannot be written", named, seconds);
    return false;
  }
  timecode_t start;
  start.m_hours = settings.m_start_hour;
  ltc_generator_t generator(settings.m_sample_rate, settings.m_fps, start);
  if (!generator.valid()) return false;

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    libutils::report("%s: %s", named, std::strerror(errno));
    return false;
  }
  const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * settings.m_sample_rate));
  const uint32_t lead_in_frames =
      static_cast<uint32_t>(std::lround(settings.m_lead_in_s * settings.m_sample_rate));
  const bool is_float = settings.m_format == wav_sample_t::float32;
  std::vector<uint8_t> bytes = wav_header(settings, frames);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();

  std::vector<uint8_t> ltc;
  std::vector<float> mix;
  bool music_left = static_cast<bool>(music);
  uint32_t written = 0;
  while (ok && written < frames) {
    ltc.clear();
    generator.next_frame(ltc);
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(ltc.size()), frames - written);
    if (count == 0) {
      ok = false;
      break;
    }
    // Music from show time 0 on; silence through the lead-in and after its end.
    mix.assign(count, 0.0f);
    const uint32_t silent = written < lead_in_frames ? std::min(count, lead_in_frames - written) : 0;
    if (music_left && silent < count) {
      const size_t given = music(mix.data() + silent, count - silent);
      if (given < count - silent) music_left = false;
    }
    bytes.clear();
    for (uint32_t i = 0; i < count; ++i) {
      const float code = (static_cast<float>(ltc[i]) - 128.0f) / 128.0f;
      const float left = settings.m_timecode_channel == 0 ? code : mix[i];
      const float right = settings.m_timecode_channel == 0 ? mix[i] : code;
      put_sample(bytes, left, is_float);
      put_sample(bytes, right, is_float);
    }
    ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written += count;
  }
  if (std::fclose(file) != 0) ok = false;
  if (!ok) libutils::report("%s: the timecode file could not be written", named);
  return ok;
}

bool write_timecode_wav(const std::string& path, const timecode_wav_t& settings,
                        std::span<const float> music) {
  size_t at = 0;
  return write_timecode_wav(path, settings, [&](float* out, size_t count) {
    const size_t given = std::min(count, music.size() - at);
    std::copy_n(music.data() + at, given, out);
    at += given;
    return given;
  });
}

}  // namespace hokuva
