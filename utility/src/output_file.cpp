#include "libutils/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace libutils {

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The process's umask, read without changing it.
mode_t current_umask() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  unsigned mask = 022;
  if (status) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(status);
  }
  return static_cast<mode_t>(mask);
}

// The temporary files being written, for the interrupt handler to remove:
// fixed room, written before a slot is marked in use, read without locks.
constexpr std::size_t s_slots = 16;
char s_pending[s_slots][4096];
std::atomic<bool> s_in_use[s_slots];

std::mutex s_claiming;

int claim_slot(const std::string& temporary) {
  if (temporary.size() >= sizeof s_pending[0]) return -1;
  const std::lock_guard<std::mutex> lock(s_claiming);
  for (std::size_t i = 0; i < s_slots; ++i) {
    if (s_in_use[i]) continue;
    std::memcpy(s_pending[i], temporary.c_str(), temporary.size() + 1);
    s_in_use[i] = true;
    return static_cast<int>(i);
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) s_in_use[slot] = false;
}

void on_interrupt(int signal) {
  for (std::size_t i = 0; i < s_slots; ++i)
    if (s_in_use[i]) ::unlink(s_pending[i]);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Room for ".", the name, ".part-XXXXXX" within a folder entry's 255 bytes.
constexpr std::size_t max_kept_name = 240;

}  // namespace

output_file_t::~output_file_t() { discard(); }

bool output_file_t::fail(int error) {
  m_failed = true;
  m_error = error;
  m_reason = std::strerror(error);
  return false;
}

bool output_file_t::open(const std::string& path) {
  discard();
  m_failed = false;
  m_error = 0;
  m_reason.clear();
  m_target = link_target(path);
  struct stat st{};
  const bool exists = ::stat(m_target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    m_error = EISDIR;
    m_reason = "is a folder";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A FIFO or a device takes the bytes as they come: there is no file to rename over.
    m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    return m_fd >= 0 || fail(errno);
  }
  // Root may write anything: a file nobody may write is still taken as read-only.
  if (exists && (::access(m_target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    m_error = EACCES;
    m_reason = "is read-only";
    return false;
  }
  const std::string folder = folder_of(m_target);
  std::string name = m_target.substr(folder.size());
  if (name.size() > max_kept_name) name.resize(max_kept_name);
  m_temporary = folder + "." + name + ".part-XXXXXX";
  // mkostemp creates with O_CREAT|O_EXCL: a link at the name makes it fail, never followed.
  m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
  if (m_fd < 0) {
    const int error = errno;
    m_temporary.clear();
    m_failed = true;
    m_error = error;
    m_reason = "cannot write in " + (folder.empty() ? std::string(".") : folder) + ": " + std::strerror(error);
    return false;
  }
  m_slot = claim_slot(m_temporary);
  // Owner and group go first: changing them may clear the set-id bits, which
  // fchmod then puts back. Whoever may not give the file away still keeps
  // the group where they belong to it.
  if (exists && ::fchown(m_fd, st.st_uid, st.st_gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), st.st_gid);
  ::fchmod(m_fd, exists ? (st.st_mode & 07777) : (0666 & ~current_umask()));
  return true;
}

bool output_file_t::write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed) return false;
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m_fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(ENOSPC);
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool output_file_t::commit() {
  if (m_fd < 0) {
    if (m_reason.empty()) m_reason = "is not open";
    return false;
  }
  bool ok = !m_failed;
  // The bytes reach the disk before the name points at them. A stream
  // (a pipe, a terminal) cannot be synced and need not be.
  if (ok && ::fsync(m_fd) != 0 && !(m_temporary.empty() && (errno == EINVAL || errno == EROFS)))
    ok = fail(errno);
  if (::close(m_fd) != 0 && ok) ok = fail(errno);
  m_fd = -1;
  if (m_temporary.empty()) return ok;
  if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) ok = fail(errno);
  if (!ok) ::unlink(m_temporary.c_str());
  release_slot(m_slot);
  m_slot = -1;
  m_temporary.clear();
  if (!ok) return false;
  const std::string folder = folder_of(m_target);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void output_file_t::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  release_slot(m_slot);
  m_slot = -1;
  m_temporary.clear();
}

void remove_outputs_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool write_output_file(const std::string& path, std::string_view bytes, std::string& reason) {
  output_file_t out;
  const bool ok = out.open(path) && out.write(bytes) && out.commit();
  if (!ok) reason = out.reason();
  return ok;
}

std::string link_target(const std::string& path) {
  std::string p = path;
  // As the system counts them: more links than this are a loop.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) break;
    target.resize(static_cast<std::size_t>(n));
    p = target.front() == '/' ? target : folder_of(p) + target;
  }
  return p;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace libutils
