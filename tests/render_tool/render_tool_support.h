// Running hokuva-render as a user would (always without a display), and
// reading what it writes: PNG pixels, probes and decodes through FFmpeg's
// own command-line tools.
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace render_tool_test {

namespace fs = std::filesystem;
using run_t = test_support::program_run_t;

// A new empty folder named after the running test, inside this process's own.
inline fs::path testdir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::temp_directory_path() / ("hokuva-render-tests-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string program() { return HOKUVA_BIN_DIR "/hokuva-render"; }

// Runs a shell command in `dir` with no display of any kind.
inline run_t run_in(const fs::path& dir, const std::string& command) {
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string line = "cd " + test_support::shell_quote(dir.string()) +
                           " && env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY " + command + " >" +
                           test_support::shell_quote(out.string()) + " 2>" + test_support::shell_quote(err.string());
  const int raw = std::system(line.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_support::read_file(out), test_support::read_file(err)};
}

inline run_t render(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = test_support::shell_quote(program());
  for (const std::string& a : args) command += ' ' + test_support::shell_quote(a);
  return run_in(dir, command);
}

inline std::string quote(const fs::path& p) { return test_support::shell_quote(p.string()); }

struct image_t {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // top row first
};

// Any PNG as 8-bit RGB.
inline bool read_png(const fs::path& path, image_t& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

inline double psnr(const image_t& a, const image_t& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.rgb.size());
  return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// How far a picture is from its golden one: the channels off by more than
// the tolerance, and the largest difference. Both pictures of one size.
struct golden_difference_t {
  std::size_t off = 0;
  int worst = 0;
};
inline golden_difference_t golden_difference(const image_t& picture, const image_t& golden, int tolerance) {
  golden_difference_t d;
  for (std::size_t i = 0; i < picture.rgb.size() && i < golden.rgb.size(); ++i) {
    const int channel = std::abs(static_cast<int>(picture.rgb[i]) - golden.rgb[i]);
    d.worst = std::max(d.worst, channel);
    d.off += channel > tolerance;
  }
  return d;
}

// The same, each channel taken against the nearest the golden picture has
// within one pixel around: a star that another compiler's rounding puts a
// pixel over is no difference, a star missing or moved farther is.
inline golden_difference_t golden_difference_within_a_pixel(const image_t& picture, const image_t& golden,
                                                           int tolerance) {
  golden_difference_t d;
  if (picture.width != golden.width || picture.height != golden.height) return {picture.rgb.size(), 255};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int value = picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c];
        int nearest = 255;
        for (int v = std::max(0, y - 1); v <= std::min(golden.height - 1, y + 1); ++v)
          for (int u = std::max(0, x - 1); u <= std::min(golden.width - 1, x + 1); ++u)
            nearest = std::min(nearest, std::abs(value - golden.rgb[(static_cast<std::size_t>(v) * golden.width + u) * 3 + c]));
        d.worst = std::max(d.worst, nearest);
        d.off += nearest > tolerance;
      }
  return d;
}

// Set when golden pictures are to be written again, on purpose.
inline bool updating_expected() { return std::getenv("HOKUVA_UPDATE_EXPECTED") != nullptr; }

inline void put16(std::ofstream& out, unsigned v) {
  out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8 & 0xff));
}
inline void put32(std::ofstream& out, unsigned v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// A 16-bit PCM WAVE file of the given interleaved samples.
inline void write_wav(const fs::path& path, unsigned channels, unsigned rate, const std::vector<short>& samples) {
  std::ofstream out(path, std::ios::binary);
  const unsigned bytes = static_cast<unsigned>(samples.size() * 2);
  out << "RIFF";
  put32(out, 36 + bytes);
  out << "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * 2);
  put16(out, channels * 2);
  put16(out, 16);
  out << "data";
  put32(out, bytes);
  for (short s : samples) put16(out, static_cast<unsigned short>(s));
}

// A sound that starts at full strength and is over quickly: 50 ms of
// 1 kHz, mono at 48 kHz.
inline void write_click(const fs::path& path) {
  std::vector<short> samples(2400);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 48000));
  write_wav(path, 1, 48000, samples);
}

}  // namespace render_tool_test
