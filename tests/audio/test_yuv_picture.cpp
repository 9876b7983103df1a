// Pictures converted to yuv420p where they are drawn: the planes' layout,
// the BT.601 levels of flat colours, which way up the picture comes out,
// and a video made from converted planes byte for byte the same as one
// the encoder converted itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hokuva_media/video_encoder.h"
#include "hokuva_media/yuv_picture.h"

namespace {

namespace fs = std::filesystem;

// A flat colour and the value expected throughout each of its three planes.
struct level_case_t {
  unsigned char r, g, b;
  int y, u, v;
};

// Bottom row first, every pixel of the colour.
std::vector<unsigned char> flat(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  // The cast comes first so that the whole product is computed as size_t, not int.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
  return rgba;
}

// Gives an empty string when the file cannot be opened, so a caller comparing two files must also
// check that there is something in them.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each chroma plane has half the width and half the height: 2x2 takes 4 + 1 + 1 = 6 bytes, and in
// general w * h * 3 / 2.
TEST(YuvPicture, HoldsALumaPlaneAndTwoQuarterChromaPlanes) {
  EXPECT_EQ(hokuva_media::yuv420_bytes(2, 2), 6u);
  EXPECT_EQ(hokuva_media::yuv420_bytes(320, 180), 320u * 180 * 3 / 2);
  EXPECT_EQ(hokuva_media::yuv420_bytes(1920, 1080), 1920u * 1080 * 3 / 2);
}

TEST(YuvPicture, RefusesSizesThatAreNotEvenAndPositive) {
  hokuva_media::rgba_to_yuv_t converter;
  // Zero, odd and negative sizes, in width and in height; chroma halves both sides, so an odd one
  // has no whole plane. The same converter must still open with a good size afterwards.
  for (const auto& [w, h] : {std::pair{0, 2}, {2, 0}, {3, 2}, {2, 5}, {-2, 2}}) EXPECT_FALSE(converter.open(w, h)) << w << "x" << h;
  EXPECT_TRUE(converter.open(16, 8));
}

TEST(YuvPicture, FlatColoursComeOutAtTheirBt601StudioLevels) {
  // Luma runs from 16 for black to 235 for white, and greys leave both chroma planes at 128. Grey
  // 128 gives 16 + 219 * 128 / 255, about 126.
  const level_case_t cases[] = {
      {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {255, 0, 0, 81, 90, 240},
      {0, 255, 0, 145, 54, 34},    {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
  };
  const int w = 16, h = 8;
  hokuva_media::rgba_to_yuv_t converter;
  ASSERT_TRUE(converter.open(w, h));
  std::vector<unsigned char> yuv(hokuva_media::yuv420_bytes(w, h));
  // One converter and one output buffer serve all the colours, so a plane left unwritten would
  // show the previous colour's values.
  for (const level_case_t& c : cases) {
    converter.convert(flat(w, h, c.r, c.g, c.b).data(), w * 4, yuv.data());
    const std::size_t luma = static_cast<std::size_t>(w) * h;
    const std::string name = std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    // For 16x8 the Y plane is bytes 0 to 127, U is 128 to 159 and V is 160 to 191, with no padding
    // between rows or planes.
    for (std::size_t i = 0; i < luma; ++i) ASSERT_NEAR(yuv[i], c.y, 1) << name << " Y " << i;
    for (std::size_t i = luma; i < luma + luma / 4; ++i) ASSERT_NEAR(yuv[i], c.u, 1) << name << " U " << i;
    for (std::size_t i = luma + luma / 4; i < yuv.size(); ++i) ASSERT_NEAR(yuv[i], c.v, 1) << name << " V " << i;
  }
}

TEST(YuvPicture, TheFirstRowReadBackIsTheLastRowOfThePlanes) {
  const int w = 8, h = 8;
  // Bottom half black in memory order first, then white: white on top.
  std::vector<unsigned char> rgba = flat(w, h, 0, 0, 0);
  // Of 256 bytes the last 128 turn white, which are rows 4 to 7 in memory and the upper half of
  // the picture.
  std::fill(rgba.begin() + static_cast<std::ptrdiff_t>(rgba.size() / 2), rgba.end(), 255);
  hokuva_media::rgba_to_yuv_t converter;
  ASSERT_TRUE(converter.open(w, h));
  std::vector<unsigned char> yuv(hokuva_media::yuv420_bytes(w, h));
  converter.convert(rgba.data(), w * 4, yuv.data());
  EXPECT_NEAR(yuv[0], 235, 1);
  // Byte 63 is the last pixel of the bottom luma row, which must come from the black row that was
  // first in memory.
  EXPECT_NEAR(yuv[static_cast<std::size_t>(w) * h - 1], 16, 1);
}

// A picture with something everywhere: every pixel differs from its
// neighbours and from the frame before.
std::vector<unsigned char> busy(int w, int h, int frame) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  // The seed depends only on the frame number, so a run can be repeated. Unsigned arithmetic wraps
  // by definition, and the byte is taken from bits 16 to 23 because the low bits of such a
  // generator repeat after short periods.
  unsigned state = 12345u + static_cast<unsigned>(frame) * 7919u;
  for (unsigned char& byte : rgba) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 16);
  }
  return rgba;
}

TEST(YuvPicture, AVideoOfConvertedPlanesIsTheSameFileAsOneOfRgbaFrames) {
  // The process id keeps runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("hokuva-yuv-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* extension : {"mp4", "mkv"}) {
    hokuva_media::video_settings_t settings;
    settings.container = *hokuva_media::container_for(std::string("x.") + extension);
    settings.width = 64;
    settings.height = 36;
    settings.sound = false;
    const fs::path from_rgba = dir / (std::string("rgba.") + extension);
    const fs::path from_yuv = dir / (std::string("yuv.") + extension);
    hokuva_media::video_encoder_t a, b;
    std::string reason;
    ASSERT_TRUE(a.open(from_rgba, settings, reason)) << reason;
    ASSERT_TRUE(b.open(from_yuv, settings, reason)) << reason;
    hokuva_media::rgba_to_yuv_t converter;
    ASSERT_TRUE(converter.open(settings.width, settings.height));
    std::vector<unsigned char> yuv(hokuva_media::yuv420_bytes(settings.width, settings.height));
    for (int i = 0; i < 12; ++i) {
      // Both encoders get this same picture with the same settings: a converts it internally, b
      // receives planes already converted, so the conversion is the only step that differs.
      const std::vector<unsigned char> rgba = busy(settings.width, settings.height, i);
      ASSERT_TRUE(a.add_frame(rgba.data(), static_cast<std::size_t>(settings.width) * 4, reason)) << reason;
      converter.convert(rgba.data(), static_cast<std::size_t>(settings.width) * 4, yuv.data());
      ASSERT_TRUE(b.add_yuv420_frame(yuv.data(), reason)) << reason;
    }
    // The files are compared only after both encoders have finished writing them.
    ASSERT_TRUE(a.finish(reason)) << reason;
    ASSERT_TRUE(b.finish(reason)) << reason;
    const std::string bytes = file_bytes(from_rgba);
    // Two empty or unreadable files would compare equal; the size check rules that out.
    EXPECT_GT(bytes.size(), 1000u) << extension;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
    EXPECT_TRUE(bytes == file_bytes(from_yuv)) << extension;
  }
  fs::remove_all(dir);
}

}  // namespace
