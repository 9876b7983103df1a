#pragma once
// The show-file writer: the bytes of the line-by-line stream writer,
// formatted into a large buffer that goes to the descriptor in big writes.
#include <cstddef>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva {

class show_writer_t {
 public:
  explicit show_writer_t(int fd);
  show_writer_t(const show_writer_t&) = delete;
  show_writer_t& operator=(const show_writer_t&) = delete;

  void show(const std::vector<firework_t>& show);
  // Writes what is buffered; false when any write failed (errno is kept).
  bool finish();

 private:
  void count(std::size_t n);
  void number(float value);
  void typed(const char* tag, const float* fields, int n);
  void end_line();
  void reserve(std::size_t n);
  void flush();

  int m_fd;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
  bool m_failed = false;
  int m_error = 0;
};

}  // namespace hokuva
