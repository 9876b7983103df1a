/*
 * Puts output in place without showing it half done: names are made up beside the target, and one
 * rename moves the finished file over it. File failures come back in `reason`, worded from errno.
 * Separately, SIGINT and SIGTERM become a flag to test and a byte in a pipe to poll, and those two
 * statics are all that the handler shares with the rest.
 */
#include "temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "libutils/output_file.h"

namespace hokuva_render {

namespace {

std::atomic<bool> s_interrupted{false};
int s_interrupt_pipe[2] = {-1, -1};

void on_interrupt(int) {
  s_interrupted = true;
  const char byte = 1;
  // A handler may call only async-signal-safe functions, and write is one. The pipe is
  // non-blocking, so a full one cannot hang the handler.
  if (s_interrupt_pipe[1] >= 0) (void)!::write(s_interrupt_pipe[1], &byte, 1);
}

// Keeps the slash, so a name can be appended directly: "out/a.mp4" gives "out/", while "a.mp4"
// gives an empty string.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool can_write_beside(const std::string& path, std::string& reason) {
  // Named apart from the temporary files, which appear only once drawing begins.
  const std::size_t slash = path.find_last_of('/');
  const std::string probe = folder_of(path) + "." + (slash == std::string::npos ? path : path.substr(slash + 1)) +
                            ".probe-" + std::to_string(getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const std::string folder = folder_of(path).empty() ? "." : folder_of(path);
    reason = "cannot write in " + folder + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool commit_file(const std::string& temp, const std::string& path, std::string& reason) {
  if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
  // The text is taken before the remove below, which may change errno.
  reason = std::string("cannot be written: ") + std::strerror(errno);
  std::remove(temp.c_str());
  return false;
}

std::string written_path(const std::string& path) { return libutils::link_target(path); }

std::string make_temp_folder_beside(const std::string& path, std::string& reason) {
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // mkdtemp makes a folder of a new name, never one that was there.
  std::string folder = folder_of(path) + "." + base + ".part-XXXXXX";
  if (::mkdtemp(folder.data())) return folder;
  const std::string where = folder_of(path).empty() ? "." : folder_of(path);
  reason = "cannot write in " + where + ": " + std::strerror(errno);
  return {};
}

void remove_folder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void catch_interrupts() {
  // The pipe is made once and before the handlers are installed. If that fails, both ends are -1:
  // the handler skips its write and poll ignores the descriptor.
  if (s_interrupt_pipe[0] < 0 && ::pipe2(s_interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    s_interrupt_pipe[0] = s_interrupt_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return s_interrupted; }

int interrupt_fd() { return s_interrupt_pipe[0]; }

}  // namespace hokuva_render
