#pragma once
// Reading and writing 8-bit RGBA PNG files through libpng, for golden images.
#include <string>
#include <vector>

namespace render_test {

struct rgba_image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top, four bytes a pixel
};

bool write_png(const std::string& path, const rgba_image& image);
bool read_png(const std::string& path, rgba_image& image);

// A read-back framebuffer (bottom row first) as an image (top row first).
rgba_image from_framebuffer(const std::vector<unsigned char>& pixels, int width, int height);

}  // namespace render_test
