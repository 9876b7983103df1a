#pragma once
// Show files: plain text, one value per line, CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

// Writes the show to path, replacing any file there; false when the file
// cannot be opened for writing or a line cannot be written. A regular file
// is written beside the target, synced and renamed over it, so a failed
// save leaves the previous file whole; the new file keeps the old one's
// permissions, and its owner and group where the process may set them. A
// file with more than one name (a hard link) is written in place instead,
// so every name sees the new show, without that protection.
bool save(const char* path, const std::vector<firework_t>& show);
// Writes the show to an open descriptor (a pipe, standard output); false
// when a write fails. The descriptor stays open.
bool save_fd(int fd, const std::vector<firework_t>& show);

// A show handed over in runs of shells, so that a show too big to hold is
// written holding one run at a time: `count` shells in all; each call of
// next() fills the (cleared) run with the next shells in order and returns
// false once none are left.
struct shell_runs_t {
  std::size_t count = 0;
  std::function<bool(std::vector<firework_t>& run)> next;
};
// The same bytes as save and save_fd write of the whole show; false as well when
// the runs hold other than `count` shells.
bool save_runs(const char* path, const shell_runs_t& runs);
bool save_runs_fd(int fd, const shell_runs_t& runs);

// Reads path into show. False when the file cannot be opened or read at all
// (show is left untouched) or ends or fails before its last expected line
// (show keeps what was read). Lists grow only as records are read, so a
// count larger than the file can hold ends the read early instead of
// allocating for it. A line longer than max_line_length ends the read as a
// failure, with one line on standard error naming it. A big file draws a
// progress bar on standard error when that is a terminal.
bool load(const char* path, std::vector<firework_t>& show);

// Longer lines end a read: no line of a real show comes near this.
inline constexpr std::size_t max_line_length = 4096;

// Where and why a read stopped.
struct load_report_t {
  enum class outcome_t { read, cannot_open, cannot_read, ends_early, line_too_long };
  outcome_t outcome = outcome_t::read;
  // The line at which reading stopped: the first missing line of a file
  // that ends early, the long line, the line that could not be read.
  std::uint64_t line = 0;
  // errno of a file that cannot be opened or read.
  int error = 0;
};

// Called as blocks are read: bytes taken so far and the file's size (0 when
// unknown, as for a pipe).
using load_progress_t = std::function<void(std::uint64_t done, std::uint64_t total)>;

// load, reporting where reading stopped and printing nothing.
bool load(const char* path, std::vector<firework_t>& show, load_report_t& report,
          const load_progress_t& progress = {});
// The same from an open descriptor (standard input, a pipe); it stays open.
bool load_fd(int fd, std::vector<firework_t>& show, load_report_t& report,
             const load_progress_t& progress = {});

// "reading stopped at line N: ..." for a failed report, "" for a read one.
std::string describe(const load_report_t& report);

// A count line as strtoul with base 0 reads it into 32 bits: above
// 4294967295 it is 4294967295, a minus sign negates modulo 2^32.
std::uint32_t readcount(const char* line);
// A number line as strtod reads it in the classic locale, rounded to float;
// only values beyond the float range read as infinities.
float readnumber(const char* line);

}  // namespace hokuva
