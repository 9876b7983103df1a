#pragma once
// The soundtrack a timecode-locked show plays from: a two-channel WAV file
// with SMPTE linear timecode on one channel and the music on the other.
// The file starts a lead-in before show time 0, so that controllers lock on
// before the first cue: the sample at show time t carries the timecode
// start hour + lead-in + t (00:00:10:00 at show time 0 with the defaults).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "hokuva/crew/crew_plan.h"

namespace hokuva {

enum class wav_sample_t { int16, float32 };

struct timecode_wav_t {
  double m_fps = 30;
  double m_lead_in_s = 10;
  int m_start_hour = 0;
  // Show time covered after 0; the file lasts lead-in + duration.
  double m_duration_s = 0;
  int m_sample_rate = 48000;
  wav_sample_t m_format = wav_sample_t::int16;
  // 0: timecode on the left, music on the right; 1: the other way round.
  int m_timecode_channel = 0;
  // What messages call the file: OUT, when the file written is a temporary
  // one beside it; empty: the path written.
  std::string m_name;
  // A file of more bytes than this is written as RF64, whose sizes take 64
  // bits: WAV's own end at 4 GB (about 6 h 12 min of 16-bit stereo at 48 kHz).
  std::uint64_t m_rf64_above = 0xffffffffull;
};

// The settings a show asks for.
timecode_wav_t timecode_wav_of(const crew_show_t& show);

// Fills `out` with up to `count` mono samples of the music (-1..1, at the
// file's sample rate) from where the last call stopped, the first from show
// time 0; returns how many it gave. Fewer than asked: the music has ended.
using music_reader_t = std::function<size_t(float* out, size_t count)>;

// Writes the file piece by piece; false (and a line on standard error) when
// the rate is not supported or the file cannot be written. An empty reader
// leaves the music channel silent.
bool write_timecode_wav(const std::string& path, const timecode_wav_t& settings,
                        const music_reader_t& music);
bool write_timecode_wav(const std::string& path, const timecode_wav_t& settings,
                        std::span<const float> music);

}  // namespace hokuva
