/*
 * Encodes RGB rows as PNG through libpng, either to an open stream or to a named file. The path
 * version runs the stream version on a memory stream first, so an encoding failure never touches
 * the target. libpng's errors jump back into the stream version, which frees the structs and
 * returns the kept message as the reason.
 */
#include "hokuva_media/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "libutils/output_file.h"

namespace hokuva_media {

namespace {

// libpng reports through longjmp; the message is kept for the caller.
struct png_failure_t {
  std::string message;
};

void on_error(png_structp png, png_const_charp message) {
  static_cast<png_failure_t*>(png_get_error_ptr(png))->message = message;
  // libpng forbids an error handler to return, so control goes back to the setjmp in write_png.
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to standard error.
void on_warning(png_structp, png_const_charp) {}

}  // namespace

bool write_png(std::FILE* file, const unsigned char* rgb, int width, int height, std::size_t stride,
               std::string& reason) {
  png_failure_t failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (!png) {
    reason = "cannot start a PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Reached a second time, with a nonzero result, when on_error jumps; any libpng call below can
  // land here. Without an info struct the message may be empty, hence the fallback text.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    reason = failure.message.empty() ? "cannot write PNG" : failure.message;
    return false;
  }
  png_init_io(png, file);
  // A middle setting: big frames stay quick to write.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Bytes may still sit in the stdio buffer after the last libpng call, so a full disk can first
  // show at this flush.
  if (std::fflush(file) != 0 || std::ferror(file)) {
    reason = std::string("cannot be written: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool write_png(const std::string& path, const unsigned char* rgb, int width, int height, std::size_t stride,
               std::string& reason) {
  // Made in memory, then written beside path and renamed onto it once whole.
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&bytes, &size);
  if (!memory) {
    reason = "out of memory";
    return false;
  }
  const bool made = write_png(memory, rgb, width, height, stride, reason);
  // Closing the stream leaves the buffer to this function, which frees it after the write.
  std::fclose(memory);
  std::string written;
  const bool ok = made && libutils::write_output_file(path, std::string_view(bytes, size), written);
  std::free(bytes);
  // If encoding failed, reason already holds libpng's or the flush's message and is kept.
  if (made && !ok) reason = "cannot be written: " + written;
  return ok;
}

}  // namespace hokuva_media
