/*
 * Splits what it reads from a descriptor into lines, handed out as views into one reused buffer.
 * next refills through fill when no whole line is left, which moves the bytes, so a view holds
 * only until the following call. Once stop has set a state, next keeps returning an empty view
 * with null data, whereas a blank line has non-null data.
 */
#include "hokuva/show/show_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hokuva {

namespace {
// Large enough that a read costs nothing beside the parsing of its lines.
constexpr std::size_t block_size = std::size_t(1) << 20;
}  // namespace

// next refuses longer leftovers before refilling, so at least block_size + 1 bytes stay free and a
// read of 0 can only mean the end.
show_lines_t::show_lines_t(int fd, std::uint64_t total, const load_progress_t& progress)
    : m_fd(fd), m_total(total), m_progress(progress), m_buffer(block_size + max_line_length + 1) {}

bool show_lines_t::start() { return fill(); }

void show_lines_t::stop(state_t why, std::uint64_t at) {
  m_state = why;
  m_stop_line = at;
  m_begin = m_end = 0;
}

// Keeps the unfinished line and appends what one read gives after it.
bool show_lines_t::fill() {
  if (m_begin != 0) {
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
  }
  for (;;) {
    const ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      m_error = errno;
      stop(state_t::read_error, m_line + 1);
      return false;
    }
    // The leftover bytes stay in place, so next can still deliver an unterminated last line.
    if (got == 0) m_eof = true;
    m_end += static_cast<std::size_t>(got);
    m_taken += static_cast<std::uint64_t>(got);
    if (m_progress) m_progress(m_taken, m_total);
    return true;
  }
}

std::string_view show_lines_t::next() {
  if (m_state != state_t::reading) return {};
  for (;;) {
    const char* begin = m_buffer.data() + m_begin;
    const std::size_t size = m_end - m_begin;
    const char* feed = static_cast<const char*>(std::memchr(begin, '\n', size));
    const std::size_t length = feed ? static_cast<std::size_t>(feed - begin) : size;
    // The line feed is not counted, so exactly max_line_length bytes still pass.
    if (length > max_line_length) {
      stop(state_t::too_long, m_line + 1);
      return {};
    }
    if (feed) {
      m_begin += length + 1;
      ++m_line;
      return {begin, length};
    }
    if (m_eof) {
      if (size == 0) {
        stop(state_t::past_end, m_line + 1);
        return {};
      }
      // The last line may lack its line feed.
      m_begin = m_end;
      ++m_line;
      return {begin, length};
    }
    if (!fill()) return {};
  }
}

}  // namespace hokuva
