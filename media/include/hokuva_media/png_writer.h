// PNG files of rendered frames: 8-bit RGB, no time stamp or other varying
// chunk, so the same pixels always give the same bytes.
#pragma once
#include <cstdio>
#include <string>

namespace hokuva_media {

// Writes width x height pixels of three bytes each, rows top first and
// `stride` bytes apart, to an open file. On failure returns false with the
// reason.
bool write_png(std::FILE* file, const unsigned char* rgb, int width, int height, std::size_t stride,
               std::string& reason);

// The same into the file at path, which is written beside it and takes its
// name only once whole (see libutils/output_file.h).
bool write_png(const std::string& path, const unsigned char* rgb, int width, int height, std::size_t stride,
               std::string& reason);

}  // namespace hokuva_media
