#pragma once
#include <string_view>

namespace libutils {
// The hook every diagnostic calls before it writes its line: empty, and kept
// out of line so that a debugger can break on every reported error.
void error();

// Calls the hook, then writes one line (printf-style, newline added) to the
// standard error stream: the one way a diagnostic reaches the user.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line already made.
void report_line(std::string_view line);
}  // namespace libutils
