#include "libutils/ofsvector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace libutils {

const char* memory_error = "can't alloc memory.\n";

namespace {

// The length of a regular file opened with the access prot selects; false
// when it cannot be opened or measured. Linux has no share-deny open, so a
// plain open stands in: the file may still be written by others meanwhile,
// which the reader tolerates (a shorter file leaves a zeroed tail).
bool file_length(const char* filename, e_prot_t prot, std::size_t& length) {
  const int flags = (prot == e_prot_readwrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  const int fd = ::open(filename, flags);
  if (fd < 0) return false;
  struct stat st;
  // A directory or device has no meaningful length to read.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return false;
  length = static_cast<std::size_t>(st.st_size);
  return true;
}

}  // namespace

void* alloc_new::allocate(std::size_t& size, const char* filename, e_prot_t prot, std::size_t,
                          android_app*) {
  if (filename && size == 0 && !file_length(filename, prot, size)) return nullptr;
  unsigned char* buffer = new unsigned char[size];
  if (filename) {
    std::size_t got = 0;
    std::ifstream in(filename, std::ios::binary);
    if (in) {
      in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
      got = static_cast<std::size_t>(in.gcount());
    }
    // Unread bytes would otherwise carry stale heap contents.
    std::memset(buffer + got, 0, size - got);
  }
  m_size = size;
  return buffer;
}

void* alloc_new::reallocate(void* ptr, std::size_t size) {
  unsigned char* buffer = new unsigned char[size];
  const std::size_t kept = m_size < size ? m_size : size;
  if (ptr && kept) std::memcpy(buffer, ptr, kept);
  m_size = size;
  deallocate(ptr);
  return buffer;
}

void alloc_new::deallocate(void* ptr) {
  if (ptr) delete[] static_cast<unsigned char*>(ptr);
}

}  // namespace libutils
