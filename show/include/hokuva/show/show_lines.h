#pragma once
// The lines of a show file, read in large blocks from a descriptor: no
// stream per line, no line longer than max_line_length held, and never more
// than one block and one line in memory whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hokuva/show/loadsave.h"

namespace hokuva {

class show_lines_t {
 public:
  enum class state_t { reading, past_end, too_long, read_error };

  // total is the file's size for progress (0 when unknown).
  show_lines_t(int fd, std::uint64_t total, const load_progress_t& progress);

  // Fills the first block; false when the descriptor cannot be read at all
  // (a folder), before any line is given.
  bool start();

  // The next line without its line feed (a carriage return stays). Past the
  // end, after a long line or a read error every line is empty.
  std::string_view next();

  state_t state() const { return m_state; }
  bool stopped() const { return m_state != state_t::reading; }
  // The line the stop happened at (see load_report_t::line).
  std::uint64_t stop_line() const { return m_stop_line; }
  // Lines given so far.
  std::uint64_t line() const { return m_line; }
  int error() const { return m_error; }
  // Bytes of the file not yet given as lines; 0 when its size is unknown.
  std::uint64_t bytes_left() const {
    const std::uint64_t given = m_taken - (m_end - m_begin);
    return m_total > given ? m_total - given : 0;
  }

 private:
  bool fill();
  void stop(state_t why, std::uint64_t at);

  int m_fd;
  std::uint64_t m_total;
  const load_progress_t& m_progress;
  std::vector<char> m_buffer;
  std::size_t m_begin = 0, m_end = 0;
  std::uint64_t m_taken = 0;
  bool m_eof = false;
  state_t m_state = state_t::reading;
  std::uint64_t m_line = 0, m_stop_line = 0;
  int m_error = 0;
};

}  // namespace hokuva
