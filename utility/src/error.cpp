/*
 * Writes one line to stderr per call, either formatted printf-style or taken as given. Both paths
 * call error() first, then append the newline and flush.
 */
#include "libutils/error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace libutils {
void error() {}

void report(const char* format, ...) {
  error();
  std::va_list args;
  va_start(args, format);
  std::string line;
  // Measuring uses up a va_list, so it works on a copy and args stays fresh for the second pass.
  std::va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    line.resize(static_cast<std::size_t>(n));
    // The size counts the terminator: for "ab" n is 2 and the size passed is 3.
    std::vsnprintf(line.data(), line.size() + 1, format, args);
  }
  va_end(args);
  line.push_back('\n');
  // One write, so lines of threads that report at once do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void report_line(std::string_view line) {
  error();
  std::string whole(line);
  whole.push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}
}  // namespace libutils
