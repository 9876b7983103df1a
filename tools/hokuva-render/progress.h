// Progress on standard error: a line that updates itself while a terminal
// watches, one summary line at the end otherwise. Wall-clock time appears
// here only; it never reaches the pictures.
#pragma once
#include <chrono>
#include <string>

namespace hokuva_render {

class progress_t {
 public:
  progress_t(long total, bool quiet);
  // `done` frames are complete.
  void update(long done);
  // The final line: what was written and how fast.
  void finish(const std::string& summary);
  // Ends a progress line before an error line follows.
  void interrupt();
  double seconds() const;

 private:
  using clock_t = std::chrono::steady_clock;
  long m_total;
  bool m_quiet;
  bool m_terminal;
  bool m_line_open = false;
  clock_t::time_point m_start;
  clock_t::time_point m_last;
};

}  // namespace hokuva_render
