/*
 * Keeps one status line on stderr, rewritten in place as frames complete, and closes it with a
 * newline before the summary.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "libutils/error.h"

namespace hokuva_render {

progress_t::progress_t(long total, bool quiet)
    : m_total(total), m_quiet(quiet), m_terminal(isatty(STDERR_FILENO) == 1), m_start(clock_t::now()), m_last(m_start) {}

double progress_t::seconds() const { return std::chrono::duration<double>(clock_t::now() - m_start).count(); }

void progress_t::update(long done) {
  if (m_quiet || !m_terminal) return;
  const clock_t::time_point now = clock_t::now();
  // The last frame skips the 200 ms limit, so the line ends on the full count.
  if (done < m_total && now - m_last < std::chrono::milliseconds(200)) return;
  m_last = now;
  const double elapsed = seconds();
  const double rate = elapsed > 0.0 ? done / elapsed : 0.0;
  // Average since the start: 60 of 300 frames after 2 s gives 30 frames/s and 8 s left.
  const double left = rate > 0.0 ? (m_total - done) / rate : 0.0;
  // The trailing blanks overwrite the tail of a longer previous line.
  std::fprintf(stderr, "\rhokuva-render: frame %ld of %ld, %.1f frames/s, %.0f s left   ", done, m_total, rate, left);
  std::fflush(stderr);
  m_line_open = true;
}

void progress_t::interrupt() {
  if (!m_line_open) return;
  std::fputc('\n', stderr);
  m_line_open = false;
}

void progress_t::finish(const std::string& summary) {
  if (m_quiet) return;
  interrupt();
  libutils::report_line("hokuva-render: " + summary);
}

}  // namespace hokuva_render
