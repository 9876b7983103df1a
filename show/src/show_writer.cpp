/*
 * Turns a show into CRLF-ended text lines, one number or bracketed tuple to a line, with a count
 * ahead of each list of shells, groups, layers and films. A line is built by reserving room first
 * and then appending unchecked. A large show is cut into runs that other writers format in memory,
 * and their bytes go straight to write_out(). A failed write is remembered, stops later output and
 * surfaces in finish(), which has to come last so that the tail of the buffer is written.
 */
#include "show_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <thread>
#include <algorithm>

#include "decimal.h"
#include "libutils/thread.h"

namespace hokuva {

namespace {
constexpr std::size_t buffer_size = std::size_t(1) << 20;
// The longest line: a colour of four fields, each at most 48 digits long.
constexpr std::size_t longest_line = 256;
}  // namespace

// m_buffer is a reference bound to this object's m_own, so a memberwise copy would still use the
// first writer's buffer.
show_writer_t::show_writer_t(int fd, bool write_back)
    : m_fd(fd), m_write_back(write_back), m_own(buffer_size), m_buffer(m_own) {}

// Borrows the caller's vector, which has to outlive the writer. Its size is working room, not
// content, so the caller cuts it to m_used afterwards.
show_writer_t::show_writer_t(std::vector<char>& memory) : m_fd(-1), m_buffer(memory), m_memory(true) {
  m_buffer.resize(buffer_size);
}

void show_writer_t::flush() {
  write_out(m_buffer.data(), m_used);
  m_used = 0;
}

void show_writer_t::write_out(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size && !m_failed) {
    const ssize_t wrote = ::write(m_fd, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A zero return counts as EIO, else the loop could spin. errno is saved now because later
    // calls can overwrite it.
    if (wrote <= 0) {
      m_failed = true;
      m_error = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Only starts the writing out; a descriptor that cannot do it loses nothing.
  if (m_write_back && done)
    ::sync_file_range(m_fd, static_cast<off64_t>(m_written), static_cast<off64_t>(done), SYNC_FILE_RANGE_WRITE);
  // Doubles as the offset of the next range to sync, which fits a descriptor that started at
  // offset 0.
  m_written += done;
}

// Makes n bytes free. Growing can move the buffer, so callers take their pointer after this call.
// One flush is enough because requests here are at most 512 bytes, far below buffer_size.
void show_writer_t::reserve(std::size_t n) {
  if (m_buffer.size() - m_used >= n) return;
  if (m_memory)
    m_buffer.resize(m_buffer.size() * 2 + n);
  else
    flush();
}

void show_writer_t::end_line() {
  m_buffer[m_used++] = '\r';
  m_buffer[m_used++] = '\n';
}

void show_writer_t::count(std::size_t n) {
  reserve(longest_line);
  char* at = m_buffer.data() + m_used;
  m_used += static_cast<std::size_t>(std::to_chars(at, at + 32, n).ptr - at);
  end_line();
}

// A stream's default format: %g with 6 digits, which to_chars gives for
// every finite value; the C library words infinities and NaNs as the stream does.
void show_writer_t::number(float value) {
  reserve(longest_line);
  char* at = m_buffer.data() + m_used;
  const double d = value;
  // A null result leaves the value to the branches below. The terminating zero that snprintf adds
  // is not counted and gets overwritten.
  if (char* end = decimal::general6(value, at)) {
    m_used += static_cast<std::size_t>(end - at);
  } else if (std::isfinite(d)) {
    m_used += static_cast<std::size_t>(std::to_chars(at, at + 64, d, std::chars_format::general, 6).ptr - at);
  } else {
    m_used += static_cast<std::size_t>(std::snprintf(at, 64, "%g", d));
  }
  end_line();
}

// The typed notation in fixed format with 6 decimals.
void show_writer_t::typed(const char* tag, const float* fields, int n) {
  reserve(longest_line + 4 * 64);
  char* at = m_buffer.data() + m_used;
  const std::size_t tag_length = std::strlen(tag);
  std::memcpy(at, tag, tag_length);
  at += tag_length;
  *at++ = '(';
  for (int i = 0; i < n; ++i) {
    if (i) {
      *at++ = ',';
      *at++ = ' ';
    }
    const double d = fields[i];
    if (char* end = decimal::fixed6(fields[i], at)) {
      at = end;
    } else if (std::isfinite(d)) {
      at = std::to_chars(at, at + 64, d, std::chars_format::fixed, 6).ptr;
    } else {
      at += std::snprintf(at, 64, "%f", d);
    }
  }
  *at++ = ')';
  m_used = static_cast<std::size_t>(at - m_buffer.data());
  end_line();
}

void show_writer_t::shell(const firework_t& shell) {
  number(shell.launchtime);
  const float position[] = {shell.position.x, shell.position.y, shell.position.z};
  typed("pos3", position, 3);
  const float velocity[] = {shell.velocity.x, shell.velocity.y, shell.velocity.z};
  typed("dir3", velocity, 3);
  number(shell.bursttime);
  number(shell.size);
  number(shell.drag);
  const float color[] = {shell.color.r, shell.color.g, shell.color.b, shell.color.a};
  typed("col3a", color, 4);
  count(shell.fires.size());
  for (const fire_t& group : shell.fires) {
    const float direction[] = {group.direction.x, group.direction.y, group.direction.z};
    typed("dir3", direction, 3);
    number(group.speed);
    count(group.powders.size());
    for (const powder_t& layer : group.powders) {
      number(layer.delay);
      number(layer.size);
      number(layer.drag);
      count(layer.films.size());
      for (const film_t& ramp : layer.films) {
        number(ramp.duration);
        const float from[] = {ramp.from.r, ramp.from.g, ramp.from.b, ramp.from.a};
        typed("col3a", from, 4);
        const float to[] = {ramp.to.r, ramp.to.g, ramp.to.b, ramp.to.a};
        typed("col3a", to, 4);
      }
    }
  }
}

void show_writer_t::shells(const firework_t* begin, const firework_t* end) {
  for (const firework_t* f = begin; f != end; ++f) shell(*f);
}

namespace {

// Lines a shell takes: what a run of shells is measured in.
std::size_t shell_lines(const firework_t& shell) {
  // Has to match what shell() writes: 8 lines a shell, 3 a group, 4 a layer, 3 a film. One group
  // with one layer of two films gives 8 + 3 + 4 + 6 = 21.
  std::size_t lines = 8;
  for (const fire_t& group : shell.fires) {
    lines += 3;
    for (const powder_t& layer : group.powders) lines += 4 + 3 * layer.films.size();
  }
  return lines;
}

// Runs of about this many lines (a few megabytes) go to one thread each.
constexpr std::size_t run_lines = std::size_t(1) << 17;

unsigned format_threads() { return std::clamp<unsigned>(libutils::usable_cores(), 1u, 8u); }

}  // namespace

void show_writer_t::show(const std::vector<firework_t>& show) {
  count(show.size());
  const unsigned threads = m_memory ? 1 : format_threads();
  std::size_t total = 0;
  if (threads > 1)
    for (const firework_t& f : show) total += shell_lines(f);
  if (threads == 1 || total < 2 * run_lines) {
    shells(show.data(), show.data() + show.size());
    return;
  }
  // The runs bypass m_buffer, so the count line has to go out before them.
  flush();
  // In show order: the oldest run is written while the newer ones format.
  std::deque<std::future<std::vector<char>>> runs;
  const auto write_oldest = [&] {
    std::vector<char> bytes = runs.front().get();
    runs.pop_front();
    write_out(bytes.data(), bytes.size());
  };
  const firework_t* begin = show.data();
  const firework_t* const end = begin + show.size();
  while (begin != end && !m_failed) {
    const firework_t* stop = begin;
    // Takes whole shells, at least one, so a run can exceed run_lines by part of its last shell.
    for (std::size_t lines = 0; stop != end && lines < run_lines; ++stop) lines += shell_lines(*stop);
    // The thread reads the caller's shells through these pointers, so the vector must stay
    // unchanged until the run is collected.
    runs.push_back(std::async(std::launch::async, [begin, stop] {
      std::vector<char> bytes;
      show_writer_t run(bytes);
      run.shells(begin, stop);
      bytes.resize(run.m_used);
      return bytes;
    }));
    begin = stop;
    // Blocks on the oldest run once the queue exceeds the thread count: with 8 threads, at most 9
    // runs are held at a time.
    if (runs.size() > threads) write_oldest();
  }
  while (!runs.empty()) write_oldest();
}

bool show_writer_t::finish() {
  flush();
  if (m_failed) errno = m_error;
  return !m_failed;
}

}  // namespace hokuva
