#pragma once
// Files for the show tests: a fresh folder per test and whole-file access.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// AddressSanitizer, as GCC (its macro) or clang (__has_feature) announces it:
// its shadow memory needs more address space than the tests' caps allow.
#if defined(__SANITIZE_ADDRESS__)
#define HOKUVA_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOKUVA_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef HOKUVA_TEST_UNDER_ASAN
#define HOKUVA_TEST_UNDER_ASAN 0
#endif

namespace show_test {

inline constexpr bool under_address_sanitizer = HOKUVA_TEST_UNDER_ASAN != 0;

// The folder of this test process; test_cleanup.cpp removes it at the end.
inline std::filesystem::path processdir() {
  return std::filesystem::temp_directory_path() / ("hokuva-show-tests-" + std::to_string(::getpid()));
}

// A new empty folder named after the running test.
inline std::filesystem::path testdir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir = processdir() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string readfile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writefile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The worked example: one shell, one group straight up, one grey body layer.
inline const char* const worked_example_lines[] = {
    "1",
    "0",
    "pos3(0.000000, 0.000000, 0.000000)",
    "dir3(0.000000, 0.000000, 20.000000)",
    "2",
    "250",
    "0.95",
    "col3a(1.000000, 1.000000, 1.000000, 1.000000)",
    "1",
    "dir3(0.000000, 0.000000, 1.000000)",
    "25",
    "1",
    "0",
    "25",
    "0.95",
    "1",
    "10",
    "col3a(0.820000, 0.820000, 0.820000, 1.000000)",
    "col3a(0.750000, 0.750000, 0.750000, 1.000000)",
};

// The worked example with line `index` replaced, each line ended by `eol`.
inline std::string worked_example(const char* eol = "\r\n", int index = -1, const std::string& replacement = "") {
  std::string text;
  int i = 0;
  for (const char* line : worked_example_lines) {
    text += i++ == index ? replacement : std::string(line);
    text += eol;
  }
  return text;
}

}  // namespace show_test
