#include "hokuva/show/loadsave.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "hokuva/show/show_lines.h"
#include "hokuva/show/terminal_progress.h"
#include "libgr/notation.h"
#include "libutils/error.h"
#include "libutils/output_file.h"
#include "decimal.h"
#include "show_writer.h"

namespace hokuva {

namespace {

// Halfway between the largest float and the next power of two: decimals
// below it round to a finite float, from it on to infinity.
constexpr double float_overflow = 0x1.ffffffp127;

float to_float(double value) {
  if (value >= float_overflow) return std::numeric_limits<float>::infinity();
  if (value <= -float_overflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t readcount(const char* line) {
  const char* p = line;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Only one sign: whatever follows it must be the number itself.
  if (*p < '0' || *p > '9') return 0;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(p, nullptr, 0);
  if (errno == ERANGE || magnitude > UINT32_MAX) return UINT32_MAX;
  const auto value = static_cast<std::uint32_t>(magnitude);
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

float readnumber(const char* line) {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return to_float(strtod_l(line, nullptr, classic));
}

namespace {

// The fast paths take the forms the writer produces and a little more; any
// other line goes through the general parsers above, so it reads the same.
class reader {
 public:
  explicit reader(show_lines_t& lines) : m_lines(lines) {}

  bool failed() const { return m_lines.stopped(); }
  std::uint64_t bytes_left() const { return m_lines.bytes_left(); }

  std::uint32_t count() {
    const std::string_view line = m_lines.next();
    const char* p = line.data();
    const char* const end = p + line.size();
    // Up to nine decimal digits cannot overflow 32 bits; a leading 0 is octal
    // or hexadecimal to strtoul, so only a lone 0 is taken here.
    if (p != end && *p >= '1' && *p <= '9') {
      std::uint32_t value = 0;
      const char* q = p;
      while (q != end && digit(*q) && q - p < 9) value = value * 10 + static_cast<std::uint32_t>(*q++ - '0');
      if (q == end || !digit(*q)) return value;
    } else if (p != end && *p == '0' && (p + 1 == end || !(digit(p[1]) || p[1] == 'x' || p[1] == 'X'))) {
      return 0;
    }
    return readcount(terminated(line));
  }

  float number() {
    const std::string_view line = m_lines.next();
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    // One pass: the digits are summed as the extent of the number is found.
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t n = 0;
    int significant = 0, exponent = 0;
    const char* q = p;
    for (; q != end && digit(*q); ++q) {
      if (n == 0 && *q == '0') continue;
      ++significant;
      n = n * 10 + static_cast<std::uint64_t>(*q - '0');
    }
    bool mantissa = q != p;
    if (q != end && *q == '.') {
      const char* fraction = ++q;
      for (; q != end && digit(*q); ++q) {
        --exponent;
        if (n == 0 && *q == '0') continue;
        ++significant;
        n = n * 10 + static_cast<std::uint64_t>(*q - '0');
      }
      mantissa = mantissa || q != fraction;
    }
    if (mantissa) {
      if (q != end && (*q == 'e' || *q == 'E')) {
        const char* x = q + 1;
        const bool down = x != end && *x == '-';
        if (x != end && (*x == '+' || *x == '-')) ++x;
        int power = 0;
        const char* exponent_end = x;
        for (; exponent_end != end && digit(*exponent_end); ++exponent_end)
          if (power < 100000) power = power * 10 + (*exponent_end - '0');
        if (exponent_end != x) {
          q = exponent_end;
          exponent += down ? -power : power;
        }
      }
      // strtod reads "0x" on as a hexadecimal float.
      if (q == end || (*q != 'x' && *q != 'X')) {
        double value;
        if (significant <= 19 && decimal::from_parts(negative, n, exponent, value)) return to_float(value);
        const auto [ptr, ec] = std::from_chars(begin, q, value);
        if (ec == std::errc() && ptr == q) return to_float(value);
      }
    }
    return readnumber(terminated(line));
  }

  // The typed stream is never cleared: after one failed typed read the later
  // typed values of the file read as zeros too.
  template <class T>
  T typed() {
    const std::string_view line = m_lines.next();
    if (m_typed_failed) return T{};
    T value{};
    if (fast_typed(line, value)) return value;
    if (!m_typed_ready) {
      m_typed.imbue(std::locale::classic());
      m_typed_ready = true;
    }
    m_typed.str(std::string(line));
    m_typed >> value;
    if (m_typed.fail()) {
      m_typed_failed = true;
      value = T{};
    }
    return value;
  }

 private:
  // A copy ending in a zero byte, as the C parsers need.
  const char* terminated(std::string_view line) {
    m_scratch.assign(line.data(), line.size());
    return m_scratch.c_str();
  }

  // tag(f, f, ...) with plain fixed-point fields and ", " between them: the
  // stream reader takes the same characters and rounds each field, as
  // from_chars does, straight to float. Anything else is left to it.
  template <std::size_t N>
  static bool fast_fields(std::string_view line, float (&f)[N]) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p != end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || digit(*p) || *p == '_')) ++p;
    if (p == end || *p != '(') return false;
    ++p;
    for (std::size_t i = 0; i < N; ++i) {
      // The digits are read as they are found: one pass over the field.
      const char* q = p;
      const bool negative = q != end && *q == '-';
      if (negative) ++q;
      std::uint64_t n = 0;
      int significant = 0, exponent = 0;
      const char* digits = q;
      for (; q != end && digit(*q); ++q) {
        if (n == 0 && *q == '0') continue;
        ++significant;
        n = n * 10 + static_cast<std::uint64_t>(*q - '0');
      }
      if (q == digits) return false;
      std::uint32_t six;
      if (q != end && *q == '.' && significant <= 12 && decimal::six_digits_at(q + 1, end, six)) {
        // The digits the loop below would add, in one step.
        n = n * 1000000 + six;
        exponent = -6;
        q += 7;
      } else if (q != end && *q == '.') {
        const char* fraction = ++q;
        for (; q != end && digit(*q); ++q) {
          --exponent;
          if (n == 0 && *q == '0') continue;
          ++significant;
          n = n * 10 + static_cast<std::uint64_t>(*q - '0');
        }
        if (q == fraction) return false;
      }
      double d;
      if (significant > 19 || !decimal::from_parts(negative, n, exponent, d) || !decimal::float_from_double(d, f[i])) {
        const auto [ptr, ec] = std::from_chars(p, q, f[i]);
        if (ec != std::errc() || ptr != q || !std::isfinite(f[i])) return false;
      }
      if (i + 1 < N) {
        if (end - q < 2 || q[0] != ',' || q[1] != ' ') return false;
        p = q + 2;
      } else if (q == end || *q != ')') {
        return false;
      }
    }
    return true;
  }
  static bool fast_typed(std::string_view line, libgr::position3_t& v) {
    float f[3];
    if (!fast_fields(line, f)) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  static bool fast_typed(std::string_view line, libgr::direction3_t& v) {
    float f[3];
    if (!fast_fields(line, f)) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  static bool fast_typed(std::string_view line, libgr::color3a_t& v) {
    float f[4];
    if (!fast_fields(line, f)) return false;
    v = {f[0], f[1], f[2], f[3]};
    return true;
  }

  show_lines_t& m_lines;
  std::string m_scratch;
  std::istringstream m_typed;
  bool m_typed_ready = false;
  bool m_typed_failed = false;
};

// Resizes list to the count read, overwriting the elements already there
// and growing it one record at a time, so that a count the file cannot hold
// stops at the first record that starts after the end of the file.
//
// Room for all the records is made at once when the rest of the file can
// hold them, each of a record's `lines` lines taking at least one byte; a
// count it cannot hold still grows the list record by record.
template <class T, class ReadOne>
void readlist(reader& r, std::vector<T>& list, ReadOne readone, std::uint64_t lines) {
  const std::uint32_t n = r.count();
  if (n < list.size()) list.resize(n);
  if (n > list.capacity() && n <= r.bytes_left() / lines) list.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i == list.size()) {
      if (r.failed()) return;
      list.emplace_back();
    }
    readone(r, list[i]);
  }
}

void readfilm(reader& r, film_t& ramp) {
  ramp.duration = r.number();
  ramp.from = r.typed<libgr::color3a_t>();
  ramp.to = r.typed<libgr::color3a_t>();
}

void readpowder(reader& r, powder_t& layer) {
  layer.delay = r.number();
  layer.size = r.number();
  layer.drag = r.number();
  readlist(r, layer.films, readfilm, 3);
}

void readfire(reader& r, fire_t& group) {
  group.direction = r.typed<libgr::direction3_t>();
  group.speed = r.number();
  readlist(r, group.powders, readpowder, 4);
}

void readshell(reader& r, firework_t& shell) {
  shell.launched = false;
  shell.exploded = false;
  shell.launchtime = r.number();
  shell.position = r.typed<libgr::position3_t>();
  shell.velocity = r.typed<libgr::direction3_t>();
  shell.bursttime = r.number();
  shell.size = r.number();
  shell.drag = r.number();
  shell.color = r.typed<libgr::color3a_t>();
  readlist(r, shell.fires, readfire, 3);
}

bool read_from(int fd, std::uint64_t total, std::vector<firework_t>& show, load_report_t& report,
               const load_progress_t& progress) {
  show_lines_t lines(fd, total, progress);
  // A folder opens but cannot be read: like a file that cannot be opened, it
  // leaves the show alone.
  if (!lines.start()) {
    report = {load_report_t::outcome_t::cannot_read, 1, lines.error()};
    return false;
  }
  reader r(lines);
  readlist(r, show, readshell, 9);
  switch (lines.state()) {
    case show_lines_t::state_t::reading:
      report = {};
      return true;
    case show_lines_t::state_t::past_end:
      report = {load_report_t::outcome_t::ends_early, lines.stop_line(), 0};
      break;
    case show_lines_t::state_t::too_long:
      report = {load_report_t::outcome_t::line_too_long, lines.stop_line(), 0};
      break;
    case show_lines_t::state_t::read_error:
      report = {load_report_t::outcome_t::cannot_read, lines.stop_line(), lines.error()};
      break;
  }
  return false;
}

}  // namespace

bool load_fd(int fd, std::vector<firework_t>& show, load_report_t& report, const load_progress_t& progress) {
  struct stat st{};
  const std::uint64_t total =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return read_from(fd, total, show, report, progress);
}

bool load(const char* path, std::vector<firework_t>& show, load_report_t& report,
          const load_progress_t& progress) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    report = {load_report_t::outcome_t::cannot_open, 0, errno};
    return false;
  }
  const bool ok = load_fd(fd, show, report, progress);
  ::close(fd);
  return ok;
}

bool load(const char* path, std::vector<firework_t>& show) {
  load_report_t report;
  struct stat st{};
  const std::uint64_t size = ::stat(path, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (load(path, show, report, progress_bar(size))) return true;
  // Only a line no real show has is worth a word; the other failures stay
  // as quiet as they always were.
  if (report.outcome == load_report_t::outcome_t::line_too_long) {
    libutils::report_line(std::string(path) + ": " + describe(report));
  }
  return false;
}

std::string describe(const load_report_t& report) {
  const std::string at = "reading stopped at line " + std::to_string(report.line) + ": ";
  switch (report.outcome) {
    case load_report_t::outcome_t::read:
      return "";
    case load_report_t::outcome_t::cannot_open:
      return report.error ? std::string("cannot be read: ") + std::strerror(report.error) : "cannot be read";
    case load_report_t::outcome_t::cannot_read:
      return at + (report.error ? std::string("cannot be read: ") + std::strerror(report.error) : "cannot be read");
    case load_report_t::outcome_t::ends_early:
      return at + "the file ends before the last record its counts announce";
    case load_report_t::outcome_t::line_too_long:
      return at + "the line is longer than " + std::to_string(max_line_length) + " bytes";
  }
  return "";
}

namespace {

// Writes over a file that is not a regular one (a device, a pipe) in place,
// or through a link that has no folder entry to rename over.
// What a save writes: the whole show, or a show handed over in runs.
using write_body_t = std::function<void(show_writer_t&)>;

void write_runs(show_writer_t& w, const shell_runs_t& runs) {
  w.header(runs.count);
  std::vector<firework_t> run;
  std::size_t written = 0;
  while (true) {
    run.clear();
    if (!runs.next(run)) break;
    written += run.size();
    w.append(run);
  }
  // A producer that gives other than it announced would leave a file its
  // own count contradicts: fail the write instead.
  if (written != runs.count) w.fail(EINVAL);
}

bool write_fd(int fd, const write_body_t& body) {
  show_writer_t w(fd);
  body(w);
  return w.finish();
}

bool save_in_place(const char* path, const write_body_t& body) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = write_fd(fd, body);
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) errno = error;
  return written && closed;
}

bool save_with(const char* path, const write_body_t& body) {
  // A link is replaced at its target, as writing through it did. A link
  // whose target has no name of its own in a folder (a /proc/self/fd entry
  // of an unnamed file) is written in place through the link.
  std::string target = path;
  struct stat st{};
  const bool exists = ::stat(path, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return save_in_place(path, body);
  struct stat link{};
  if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path, nullptr);
    struct stat named{};
    const bool same_file = resolved && ::stat(resolved, &named) == 0 && exists && named.st_dev == st.st_dev &&
                           named.st_ino == st.st_ino;
    if (same_file) target = resolved;
    std::free(resolved);
    if (!same_file) return save_in_place(path, body);
  }

  // A file with other names keeps being the file all of them name: a rename
  // would leave the others on the old content.
  if (exists && st.st_nlink > 1) return save_in_place(target.c_str(), body);

  libutils::output_file_t out;
  if (!out.open(target)) {
    // A file that may be written in a folder that may not: written in place,
    // as before, without the protection of the rename.
    const bool writable = exists && (st.st_mode & 0222) && ::access(target.c_str(), W_OK) == 0;
    if (writable && (out.error() == EACCES || out.error() == EPERM)) return save_in_place(target.c_str(), body);
    errno = out.error();
    return false;
  }
  show_writer_t writer(out.fd(), true);
  body(writer);
  if (!writer.finish()) {
    const int error = errno;
    out.discard();
    errno = error;
    return false;
  }
  if (!out.commit()) {
    errno = out.error();
    return false;
  }
  return true;
}

}  // namespace

bool save(const char* path, const std::vector<firework_t>& show) {
  return save_with(path, [&](show_writer_t& w) { w.show(show); });
}

bool save_runs(const char* path, const shell_runs_t& runs) {
  return save_with(path, [&](show_writer_t& w) { write_runs(w, runs); });
}

bool save_fd(int fd, const std::vector<firework_t>& show) {
  return write_fd(fd, [&](show_writer_t& w) { w.show(show); });
}

bool save_runs_fd(int fd, const shell_runs_t& runs) {
  return write_fd(fd, [&](show_writer_t& w) { write_runs(w, runs); });
}

}  // namespace hokuva
