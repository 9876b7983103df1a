#include "hokuva_media/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace hokuva_media {

namespace {

// The rates a sound device plays: beyond them the conversion's filter grows
// with the ratio (gigabytes for a header claiming 600 MHz).
constexpr int s_lowest_rate = 1000;
constexpr int s_highest_rate = 768000;
// Output frames made at a time, so that the converter's own buffers stay
// small whatever the ratio.
constexpr std::int64_t s_piece_frames = 4096;

}  // namespace

bool resample_to_stereo(const float* samples, std::size_t frames, int channels, int rate, int out_rate,
                        std::vector<float>& out, std::string& reason) {
  out.clear();
  if (channels <= 0 || rate <= 0 || out_rate <= 0) {
    reason = "the sound has no channels or no rate";
    return false;
  }
  for (const int r : {rate, out_rate}) {
    if (r < s_lowest_rate || r > s_highest_rate) {
      reason = "sample rate " + std::to_string(r) + " Hz is outside " + std::to_string(s_lowest_rate) + " to " +
               std::to_string(s_highest_rate) + " Hz";
      return false;
    }
  }
  AVChannelLayout in_layout{}, out_layout{};
  av_channel_layout_default(&in_layout, channels);
  av_channel_layout_default(&out_layout, 2);
  SwrContext* swr = nullptr;
  int result = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_FLT, out_rate, &in_layout, AV_SAMPLE_FMT_FLT,
                                   rate, 0, nullptr);
  if (result >= 0 && channels == 1) {
    // Mono goes to both sides at full level, not at -3 dB.
    const double matrix[2] = {1.0, 1.0};
    result = swr_set_matrix(swr, matrix, 1);
  }
  if (result >= 0) result = swr_init(swr);
  if (result < 0) {
    swr_free(&swr);
    reason = "cannot convert the sound's rate";
    return false;
  }
  const std::size_t piece = static_cast<std::size_t>(std::max<std::int64_t>(1, s_piece_frames * rate / out_rate));
  std::size_t made = 0, at = 0;
  bool ok = true;
  // The pieces, then once more with no input for the filter's tail.
  while (ok) {
    const bool tail = at >= frames;
    const std::size_t n = tail ? 0 : std::min(piece, frames - at);
    const int room = swr_get_out_samples(swr, static_cast<int>(n)) + 16;
    if (out.size() < 2 * (made + static_cast<std::size_t>(room)))
      out.resize(std::max(2 * (made + static_cast<std::size_t>(room)), 2 * out.size()));
    std::uint8_t* out_planes[1] = {reinterpret_cast<std::uint8_t*>(out.data() + 2 * made)};
    const std::uint8_t* in_planes[1] = {reinterpret_cast<const std::uint8_t*>(samples + at * channels)};
    const int got = swr_convert(swr, out_planes, room, tail ? nullptr : in_planes, static_cast<int>(n));
    if (got < 0) ok = false;
    else made += static_cast<std::size_t>(got);
    at += n;
    if (tail) break;
  }
  swr_free(&swr);
  if (!ok) {
    out.clear();
    reason = "cannot convert the sound's rate";
    return false;
  }
  out.resize(2 * made);
  out.shrink_to_fit();
  // NaN or infinite samples are silence before they reach the mixer.
  for (float& v : out)
    if (!std::isfinite(v)) v = 0.0f;
  return true;
}

}  // namespace hokuva_media
