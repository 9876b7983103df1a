/*
 * Loads, opens and saves shows by path, treating "-" as standard input or output. Loading is
 * layered: a built-in name is tried first where allowed, then a file or the standard stream.
 * Failures come back as false with a reason in words, which the commands print.
 */
#include "show_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/open_show.h"
#include "hokuva/show/terminal_progress.h"

namespace hokuva_show {

bool loadshow(const std::string& path, std::vector<hokuva::firework_t>& show, std::string& reason) {
  if (path != "-") return hokuva::read_show_file(path, show, reason);
  hokuva::load_report_t report;
  struct stat st{};
  // The size is for the progress bar; it is 0 when fstat fails.
  const std::uint64_t size = ::fstat(STDIN_FILENO, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (hokuva::load_fd(STDIN_FILENO, show, report, hokuva::progress_bar(size))) return true;
  reason = hokuva::unreadable_show_reason(report);
  return false;
}

bool getshow(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason) {
  if (const hokuva::built_in_show_t* b = hokuva::built_in_show_unless_file(name)) {
    b->build(show);
    return true;
  }
  return loadshow(name, show, reason);
}

bool openshow(const std::string& name, hokuva::opened_show_t& show, std::string& reason) {
  if (name != "-") return hokuva::open_show(name, show, reason);
  std::vector<hokuva::firework_t> shells;
  if (!loadshow(name, shells, reason)) return false;
  hokuva::open_shells(std::move(shells), show);
  return true;
}

namespace {

bool why_not_saved(std::string& reason) {
  // Copied first, because building the string below could change errno.
  const int error = errno;
  reason = error ? std::string("cannot be written: ") + std::strerror(error) : "cannot be written";
  return false;
}

}  // namespace

bool saveshow(const std::string& path, const std::vector<hokuva::firework_t>& show, std::string& reason) {
  // Cleared so that an error left from earlier is not blamed on this save; if it is still 0 after
  // a failure, the reason names no cause.
  errno = 0;
  if (path == "-" ? hokuva::save_fd(STDOUT_FILENO, show) : hokuva::save(path.c_str(), show)) return true;
  return why_not_saved(reason);
}

bool saveshow(const std::string& path, const hokuva::shell_runs_t& runs, std::string& reason) {
  errno = 0;
  if (path == "-" ? hokuva::save_runs_fd(STDOUT_FILENO, runs) : hokuva::save_runs(path.c_str(), runs)) return true;
  return why_not_saved(reason);
}

}  // namespace hokuva_show
