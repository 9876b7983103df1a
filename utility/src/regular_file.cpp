/*
 * Opens a path, checks through the open descriptor that it is a regular file within the size cap
 * of its kind, and can read it whole into a string. Both public functions go through open_regular,
 * which hands back either a descriptor the caller must close or -1 with a reason. One only reports
 * the reason, the other goes on to read.
 */
#include "libutils/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace libutils {

namespace {

std::string not_regular(mode_t mode) {
  const char* what = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return std::string("is ") + what + ", not a regular file";
}

// Uses a larger unit only when it divides the size exactly, so no figure is rounded: 1610612736
// gives "1536 MB", 1048577 gives "1048577 bytes".
std::string size_text(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string too_large(const file_kind_t& kind) {
  return "is larger than the " + size_text(kind.cap) + " a " + kind.name + " may have";
}

// An open descriptor of a regular file within the cap, or -1 with the reason.
int open_regular(const std::string& path, const file_kind_t& kind, std::uint64_t& size, std::string& reason) {
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st{};
  // Checking the descriptor rather than the path means the file examined is the one read, even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // The message is built before close, which may change errno.
    reason = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = not_regular(st.st_mode);
    ::close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  if (size > kind.cap) {
    reason = too_large(kind);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// An empty result means no problem, since open_regular sets the reason only when it fails.
std::string regular_file_problem(const std::string& path, const file_kind_t& kind) {
  std::uint64_t size = 0;
  std::string reason;
  const int fd = open_regular(path, kind, size, reason);
  if (fd >= 0) ::close(fd);
  return reason;
}

bool read_regular_file(const std::string& path, const file_kind_t& kind, std::string& text,
                       std::string& reason) {
  std::uint64_t size = 0;
  const int fd = open_regular(path, kind, size, reason);
  if (fd < 0) return false;
  // A failed open leaves text as it was; a failure after this point leaves the part read so far.
  text.clear();
  text.reserve(static_cast<std::size_t>(size));
  // Read to the end, not to the size seen: a file may grow, but never past the cap.
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so text never exceeds the cap: with a cap of 100000, 65536 bytes
    // held and 40000 more read, it fails.
    if (text.size() + static_cast<std::size_t>(n) > kind.cap) {
      reason = too_large(kind);
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace libutils
