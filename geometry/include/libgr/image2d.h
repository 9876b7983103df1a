#pragma once
// An RGB image laid out as OpenGL reads it with its default unpack
// alignment: 8-bit red, green, blue triples, rows from the bottom up, each
// row padded to a multiple of 4 bytes.
#include <cstddef>
#include <vector>

namespace libgr {

class image2d_t {
 public:
  image2d_t() = default;
  // A black image; a negative size counts as 0.
  image2d_t(int width, int height)
      : m_width(width > 0 ? width : 0),
        m_height(height > 0 ? height : 0),
        m_pixels(rowbytes(m_width) * static_cast<std::size_t>(m_height)) {}

  static std::size_t rowbytes(int width) {
    return (static_cast<std::size_t>(width > 0 ? width : 0) * 3 + 3) & ~std::size_t{3};
  }

  int width() const { return m_width; }
  int height() const { return m_height; }
  std::size_t size() const { return m_pixels.size(); }
  // The first byte of the bottom row; null for an empty image.
  unsigned char* data() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  const unsigned char* data() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

  // The red byte of pixel (x, y), y counted from the bottom row; no bounds check.
  unsigned char* pixel(int x, int y) {
    return m_pixels.data() + static_cast<std::size_t>(y) * rowbytes(m_width) + static_cast<std::size_t>(x) * 3;
  }
  const unsigned char* pixel(int x, int y) const {
    return m_pixels.data() + static_cast<std::size_t>(y) * rowbytes(m_width) + static_cast<std::size_t>(x) * 3;
  }

  void fill(unsigned char r, unsigned char g, unsigned char b) {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        unsigned char* p = pixel(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
  }

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<unsigned char> m_pixels;
};

}  // namespace libgr
