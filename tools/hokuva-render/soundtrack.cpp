#include "soundtrack.h"

#include <algorithm>
#include <cmath>

namespace hokuva_render {

std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<double>& times, double from,
                             std::size_t first, std::size_t count, int rate) {
  std::vector<voice_t> voices;
  voices.reserve(times.size());
  for (const double t : times) voices.push_back({t, 1.0f, 1.0f});
  return mix_track(sound, voices, from, first, count, rate);
}

std::vector<float> mix_track(const std::vector<float>& sound, const std::vector<voice_t>& voices, double from,
                             std::size_t first, std::size_t count, int rate) {
  std::vector<float> track(2 * count, 0.0f);
  const long long length = static_cast<long long>(sound.size() / 2);
  const long long begin_frame = static_cast<long long>(first);
  const long long end_frame = begin_frame + static_cast<long long>(count);
  for (const voice_t& v : voices) {
    // Counted from `from` whatever the piece, so every piece agrees on it.
    const long long start = std::llround((v.time - from) * rate);
    const long long begin = std::max(begin_frame, start), end = std::min(end_frame, start + length);
    for (long long n = begin; n < end; ++n) {
      track[2 * (n - begin_frame)] += sound[2 * (n - start)] * v.left;
      track[2 * (n - begin_frame) + 1] += sound[2 * (n - start) + 1] * v.right;
    }
  }
  return track;
}

music_feed_t::music_feed_t(std::unique_ptr<hokuva_media::soundtrack_t> music, long long start)
    : m_music(std::move(music)), m_start(start) {
  // Music that began before the track is decoded and passed over, to the frame.
  std::vector<float> skipped(2 * 4096);
  while (m_start < 0 && !m_ended) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(-m_start, 4096));
    const std::size_t got = m_music->read(skipped.data(), want);
    m_start += static_cast<long long>(got);
    if (got < want) m_ended = true;
  }
  m_start = std::max(m_start, 0LL);
}

void music_feed_t::add(std::vector<float>& piece, std::size_t first, std::size_t count) {
  // What lies before `first` is not asked for again.
  const std::size_t drop = std::min(m_buffer.size() / 2, first > m_begin ? first - m_begin : 0);
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(2 * drop));
  m_begin += drop;
  if (m_begin < first) m_begin = first;
  const std::size_t needed = first + count;
  while (m_begin + m_buffer.size() / 2 < needed) {
    const std::size_t at = m_begin + m_buffer.size() / 2, want = needed - at;
    if (m_ended || static_cast<long long>(at) < m_start) {
      const std::size_t silent = m_ended ? want : std::min<std::size_t>(want, static_cast<std::size_t>(m_start) - at);
      m_buffer.resize(m_buffer.size() + 2 * silent, 0.0f);
      continue;
    }
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + 2 * want);
    const std::size_t got = m_music->read(m_buffer.data() + old, want);
    m_buffer.resize(old + 2 * got);
    if (got < want) m_ended = true;
  }
  for (std::size_t i = 0; i < 2 * count; ++i) piece[i] += m_buffer[i];
}

limiter_t::limiter_t(int rate, float ceiling)
    : m_ceiling(ceiling),
      m_attack(1.0f / std::max(1.0f, 0.005f * static_cast<float>(rate))),
      m_release(1.0f / std::max(1.0f, 0.2f * static_cast<float>(rate))),
      // A gain rises by `attack` a frame going back, so no peak further
      // ahead than this changes a gain below 1.
      m_lookahead(static_cast<std::size_t>(std::ceil(1.0f / m_attack)) + 1) {}

void limiter_t::limit(std::vector<float>& window, std::size_t keep) {
  const std::size_t frames = window.size() / 2;
  keep = std::min(keep, frames);
  if (frames == 0) return;
  // The gain each frame needs on its own, then backwards: the gain may fall
  // by at most `attack` a frame, so it is down before the peak arrives.
  m_needed.resize(frames);
  for (std::size_t n = 0; n < frames; ++n) {
    const float peak = std::max(std::fabs(window[2 * n]), std::fabs(window[2 * n + 1]));
    m_needed[n] = peak > m_ceiling ? m_ceiling / peak : 1.0f;
  }
  for (std::size_t n = frames - 1; n-- > 0;) m_needed[n] = std::min(m_needed[n], m_needed[n + 1] + m_attack);
  // Forwards from the last frame given: it rises by at most `release`.
  for (std::size_t n = 0; n < keep; ++n) {
    m_gain = std::min(m_needed[n], m_gain + m_release);
    window[2 * n] = std::clamp(window[2 * n] * m_gain, -m_ceiling, m_ceiling);
    window[2 * n + 1] = std::clamp(window[2 * n + 1] * m_gain, -m_ceiling, m_ceiling);
  }
}

soundtrack_t::soundtrack_t(std::vector<float> sound, std::vector<voice_t> voices, double from, std::size_t frames,
                           int rate, std::unique_ptr<music_feed_t> music)
    : m_sound(std::move(sound)),
      m_voices(std::move(voices)),
      m_from(from),
      m_frames(frames),
      m_rate(rate),
      m_music(std::move(music)),
      m_limiter(rate) {}

std::vector<float> soundtrack_t::next(std::size_t count) {
  count = std::min(count, m_frames - m_done);
  const std::size_t window = std::min(count + m_limiter.lookahead(), m_frames - m_done);
  std::vector<float> piece = mix_track(m_sound, m_voices, m_from, m_done, window, m_rate);
  if (m_music) m_music->add(piece, m_done, window);
  // Sounds are finite, but huge ones can still sum past a float's range.
  for (float& v : piece)
    if (!std::isfinite(v)) v = 0.0f;
  m_limiter.limit(piece, count);
  piece.resize(2 * count);
  if (m_timecode) {
    m_code.resize(count);
    m_timecode->next(m_code.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
      piece[2 * i] = 0.5f * (piece[2 * i] + piece[2 * i + 1]);
      // Half scale: a lossy codec's overshoot would clip a full-scale square wave.
      piece[2 * i + 1] = 0.5f * m_code[i];
    }
  }
  m_done += count;
  return piece;
}

}  // namespace hokuva_render
