// Pictures in the video encoder's own layout, yuv420p: the Y plane (width x
// height), then U and V (width/2 x height/2 each), rows packed, top row
// first. Converting where the picture is made, rather than on the encoder's
// thread, spreads the work over the drawing processes and cuts the bytes
// handed on from 4 a pixel to 1.5.
#pragma once
#include <cstddef>

struct SwsContext;

namespace hokuva_media {

// Bytes of one yuv420p picture of an even width x height.
std::size_t yuv420_bytes(int width, int height);

// RGBA pictures (bottom row first, as OpenGL reads them) into yuv420p with
// the same conversion the encoder applies to RGBA frames, byte for byte.
class rgba_to_yuv_t {
 public:
  rgba_to_yuv_t() = default;
  ~rgba_to_yuv_t();
  rgba_to_yuv_t(const rgba_to_yuv_t&) = delete;
  rgba_to_yuv_t& operator=(const rgba_to_yuv_t&) = delete;

  // For pictures of width x height, both even; false when swscale cannot.
  bool open(int width, int height);
  // Writes yuv420_bytes(width, height) bytes to `out`; rows of `rgba` are
  // `stride` bytes apart.
  void convert(const unsigned char* rgba, std::size_t stride, unsigned char* out);

 private:
  SwsContext* m_scaler = nullptr;
  int m_width = 0;
  int m_height = 0;
};

// The swscale context both the converter and the encoder use.
SwsContext* make_rgba_to_yuv420(int width, int height);

}  // namespace hokuva_media
