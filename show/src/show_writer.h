#pragma once
// The show-file writer: the bytes of the line-by-line stream writer,
// formatted into a large buffer that goes to the descriptor in big writes.
// A big show is formatted a run of shells per thread, each run into memory
// of its own, written in order while the next runs are formatted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

class show_writer_t {
 public:
  // write_back: the file is synced once written, so each big write is
  // handed to the disk at once, and the sync at the end waits for little.
  explicit show_writer_t(int fd, bool write_back = false);
  // Formats into memory, growing it as needed, for one run of shells.
  explicit show_writer_t(std::vector<char>& memory);
  show_writer_t(const show_writer_t&) = delete;
  show_writer_t& operator=(const show_writer_t&) = delete;

  void show(const std::vector<firework_t>& show);
  // A show written run by run: its shell count, then its shells in order.
  void header(std::size_t shells) { count(shells); }
  void append(const std::vector<firework_t>& run) { shells(run.data(), run.data() + run.size()); }
  // Fails the write with this errno.
  void fail(int error) {
    m_failed = true;
    m_error = error;
  }
  // Writes what is buffered; false when any write failed (errno is kept).
  bool finish();

 private:
  void shells(const firework_t* begin, const firework_t* end);
  void shell(const firework_t& shell);
  void count(std::size_t n);
  void number(float value);
  void typed(const char* tag, const float* fields, int n);
  void end_line();
  void reserve(std::size_t n);
  void flush();
  void write_out(const char* data, std::size_t size);

  int m_fd;
  bool m_write_back = false;
  std::uint64_t m_written = 0;
  std::vector<char> m_own;
  std::vector<char>& m_buffer;
  bool m_memory = false;
  std::size_t m_used = 0;
  bool m_failed = false;
  int m_error = 0;
};

}  // namespace hokuva
