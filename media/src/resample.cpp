#include "hokuva_media/resample.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace hokuva_media {

bool resample_to_stereo(const float* samples, std::size_t frames, int channels, int rate, int out_rate,
                        std::vector<float>& out, std::string& reason) {
  out.clear();
  if (channels <= 0 || rate <= 0 || out_rate <= 0) {
    reason = "the sound has no channels or no rate";
    return false;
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
  const int capacity = swr_get_out_samples(swr, static_cast<int>(frames)) + 256;
  out.resize(static_cast<std::size_t>(capacity) * 2);
  std::uint8_t* out_planes[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
  const std::uint8_t* in_planes[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
  int made = swr_convert(swr, out_planes, capacity, in_planes, static_cast<int>(frames));
  if (made >= 0) {
    // The filter's tail.
    std::uint8_t* tail[1] = {reinterpret_cast<std::uint8_t*>(out.data() + 2 * made)};
    const int more = swr_convert(swr, tail, capacity - made, nullptr, 0);
    made = more < 0 ? more : made + more;
  }
  swr_free(&swr);
  if (made < 0) {
    out.clear();
    reason = "cannot convert the sound's rate";
    return false;
  }
  out.resize(static_cast<std::size_t>(made) * 2);
  return true;
}

}  // namespace hokuva_media
