#pragma once
// Diagnostic lines that may repeat at a show's pace (one per play): each
// distinct line is written the first time, then counted, and written again at
// most once a second with the number of repeats it stands for.
#include <cstdint>
#include <functional>
#include <string>

namespace libwave {

// Writes `line` (without its end of line) to the standard error stream
// through libutils::error(), unless the same line was written less than a
// second ago; then it only counts. Safe from any thread.
void report(const std::string& line);

// Milliseconds from any fixed origin; tests drive the second with it. An
// empty function restores the steady clock.
using report_clock_t = std::function<std::uint64_t()>;
void set_report_clock(report_clock_t clock);

// Forgets every line seen, so the next of each is written as a first.
void forget_reports();

}  // namespace libwave
