// A fuzz input as a file: the readers under test take paths. The file lives
// in memory (memfd) and is reached through /proc/self/fd.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class memory_file {
 public:
  memory_file(const std::uint8_t* data, std::size_t size) : m_fd(memfd_create("fuzz-input", 0)) {
    if (m_fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(m_fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  explicit memory_file() : memory_file(nullptr, 0) {}
  ~memory_file() { close(m_fd); }
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  const char* path() const { return m_path.c_str(); }

 private:
  int m_fd;
  std::string m_path;
};

// A broken property: the message, then abort() so that libFuzzer keeps the
// input and the replay test fails.
[[noreturn]] inline void fault(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
