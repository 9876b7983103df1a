/*
 * Converts bottom-up RGBA pictures into one packed 4:2:0 buffer, using the same scaler settings as
 * the video encoder, whose add_yuv420_frame reads this layout.
 */
#include "hokuva_media/yuv_picture.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>

namespace hokuva_media {

// Each chroma plane is a quarter of the luma: 640x360 needs 230400 + 2 * 57600 = 345600 bytes.
std::size_t yuv420_bytes(int width, int height) {
  const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return luma + luma / 2;
}

SwsContext* make_rgba_to_yuv420(int width, int height) {
  return sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
}

rgba_to_yuv_t::~rgba_to_yuv_t() { sws_freeContext(m_scaler); }

// May be called again for a new size, as the old scaler is freed first. A size that is odd or not
// positive leaves no scaler, and convert needs one.
bool rgba_to_yuv_t::open(int width, int height) {
  sws_freeContext(m_scaler);
  m_width = width;
  m_height = height;
  m_scaler = width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 ? make_rgba_to_yuv420(width, height) : nullptr;
  return m_scaler != nullptr;
}

void rgba_to_yuv_t::convert(const unsigned char* rgba, std::size_t stride, unsigned char* out) {
  // Start at the top row and walk up through memory: the picture is upright.
  const std::uint8_t* rows[1] = {rgba + stride * static_cast<std::size_t>(m_height - 1)};
  const int strides[1] = {-static_cast<int>(stride)};
  const std::size_t luma = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
  std::uint8_t* planes[3] = {out, out + luma, out + luma + luma / 4};
  const int plane_strides[3] = {m_width, m_width / 2, m_width / 2};
  sws_scale(m_scaler, rows, strides, 0, m_height, planes, plane_strides);
}

}  // namespace hokuva_media
