/*
 * Converts between rgba_image and PNG files through libpng's simplified API, and turns framebuffer
 * rows over for it. Failures come back as false.
 */
#include "png_file.h"

#include <png.h>

#include <cstring>

namespace render_test {

bool write_png(const std::string& path, const rgba_image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng the rows are packed, so rgba must hold width * height * 4
  // bytes.
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

bool read_png(const std::string& path, rgba_image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // PNG_IMAGE_SIZE depends on the format, so this follows its assignment. If decoding then fails,
  // image has already lost its former size and pixels.
  image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

// With a height of 48, source row 0 lands in row 47 and row 47 in row 0. The pixels must hold
// width * height * 4 bytes.
rgba_image from_framebuffer(const std::vector<unsigned char>& pixels, int width, int height) {
  rgba_image image{width, height, std::vector<unsigned char>(pixels.size())};
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.rgba[static_cast<std::size_t>(height - 1 - y) * row],
                &pixels[static_cast<std::size_t>(y) * row], row);
  return image;
}

}  // namespace render_test
