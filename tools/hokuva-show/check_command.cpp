// hokuva-show check FILE: the show file read strictly. Every line that the
// forgiving reader would take without a word, and what it would make of it,
// is listed as FILE:LINE: what.
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "command.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/script_path.h"
#include "hokuva/show/terminal_progress.h"
#include "hokuva/show/show_lines.h"

namespace hokuva_show {

namespace {

// A plain range test, so the locale plays no part and a negative char does no harm.
bool digit(char c) { return c >= '0' && c <= '9'; }

// A decimal as the typed reader's number extraction takes it.
bool strict_decimal(std::string_view text, float& value) {
  // The shape is walked by hand first: an optional sign, digits with an optional point, an
  // optional exponent, then the end of the text. Only a text that passes is converted.
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* start = p;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  // from_chars takes no leading plus, so the conversion starts after it: "+1.5" is converted from
  // "1.5".
  if (p != end && *start == '+') ++start;
  const char* d = p;
  while (p != end && digit(*p)) ++p;
  // Digits on either side of the point are enough: "5." and ".5" pass, "." alone does not.
  bool mantissa = p != d;
  if (p != end && *p == '.') {
    const char* f = ++p;
    while (p != end && digit(*p)) ++p;
    mantissa = mantissa || p != f;
  }
  if (!mantissa) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* x = p;
    while (p != end && digit(*p)) ++p;
    // An exponent needs a digit, so "1e" and "1e+" are refused.
    if (p == x) return false;
  }
  if (p != end) return false;
  const auto [ptr, ec] = std::from_chars(start, end, value);
  return ptr == end && (ec == std::errc() || ec == std::errc::result_out_of_range);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Walks the show file one line at a time. count(), number() and typed() each take exactly one line
// from m_lines, judge it and report what is wrong, so their order in show() is the file's layout.
// show() is called once, after start() has succeeded.
class checker {
 public:
  checker(int fd, std::uint64_t size, const std::string& name)
      : m_progress(hokuva::progress_bar(size)), m_lines(fd, size, m_progress), m_name(name) {}

  bool start() { return m_lines.start(); }

  // Lines in the layout of the format, counts taken as the reader takes them.
  void show() {
    // Each loop also tests stopped(), because counts come from the file: one of 4294967295 in a
    // short file ends at the first line that is not there, not after billions of rounds.
    const std::uint32_t shells = count();
    for (std::uint32_t i = 0; i < shells && !m_lines.stopped(); ++i) {
      number();
      typed("pos3", 3);
      typed("dir3", 3);
      number();
      number();
      number();
      typed("col3a", 4);
      const std::uint32_t groups = count();
      for (std::uint32_t g = 0; g < groups && !m_lines.stopped(); ++g) {
        typed("dir3", 3);
        number();
        const std::uint32_t layers = count();
        for (std::uint32_t k = 0; k < layers && !m_lines.stopped(); ++k) {
          number();
          number();
          number();
          const std::uint32_t ramps = count();
          for (std::uint32_t r = 0; r < ramps && !m_lines.stopped(); ++r) {
            // After a stop number() gives 0, so the end of the file is not mistaken for a negative
            // duration. The two colour lines of a skipped ramp are still taken, which keeps the
            // following lines in step.
            if (number() < 0.0f) report(m_lines.line(), "a negative duration: the ramp is skipped");
            typed("col3a", 4);
            typed("col3a", 4);
          }
        }
      }
    }
    // Reached after a stop as well, so the reason for the stop is reported here, once, and not by
    // the helpers.
    finish();
  }

  std::size_t issues() const { return m_issues; }

 private:
  void report(std::uint64_t line, const std::string& what) {
    std::cout << m_name << ':' << line << ": " << what << '\n';
    ++m_issues;
  }

  // The line without its carriage return.
  std::string_view next() {
    std::string_view line = m_lines.next();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  // The value returned, which drives the loops in show(), comes from readcount; the second parse
  // below only decides which complaint fits.
  std::uint32_t count() {
    const std::string_view line = next();
    if (m_lines.stopped()) return 0;
    const std::string text(line);
    const std::uint32_t value = hokuva::readcount(text.c_str());
    const std::string_view t = trim(line);
    const std::string trimmed(t);
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success.
    errno = 0;
    // Base 0 takes prefixes: "0x10" is 16 and "010" is 8, while "08" stops after the 0 and counts
    // as having characters after it. Without a leading digit nothing is parsed and `end` stays
    // null, which makes `whole` false.
    const unsigned long long parsed = t.empty() || !digit(t.front()) ? 0 : std::strtoull(trimmed.c_str(), &end, 0);
    const bool whole = end && *end == '\0';
    // The first fitting complaint wins: "99999999999x" is reported for its trailing x, not for its
    // size.
    if (!t.empty() && t.front() == '-')
      report(m_lines.line(), "a negative count (reads as " + std::to_string(value) + ")");
    else if (t.empty() || !digit(t.front()))
      report(m_lines.line(), "not a count (reads as " + std::to_string(value) + ")");
    else if (!whole)
      report(m_lines.line(), "characters after the count (reads as " + std::to_string(value) + ")");
    else if (errno == ERANGE || parsed > UINT32_MAX)
      report(m_lines.line(), "a count above 4294967295 (reads as 4294967295)");
    return value;
  }

  // The value comes from readnumber; strtod_l serves only to find where the number ends.
  float number() {
    const std::string_view line = next();
    if (m_lines.stopped()) return 0.0f;
    const std::string text(line);
    const float value = hokuva::readnumber(text.c_str());
    // Made on the first call and kept for later ones. The C locale fixes the point as decimal
    // sign, whatever the user's locale says.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    strtod_l(text.c_str(), &end, classic);
    // strtod leaves `end` at the start when it finds no number. It does accept words such as "inf"
    // and "nan", which is why the value itself is tested last.
    if (end == text.c_str())
      report(m_lines.line(), "not a number (reads as 0)");
    else if (!trim(std::string_view(end)).empty())
      report(m_lines.line(), "characters after the number (reads as " + format(value) + ")");
    else if (!std::isfinite(value))
      report(m_lines.line(), "not a finite number");
    return value;
  }

  // A bad line does not end the check; later typed lines are still judged on their own. For pos3
  // with 3 fields the message shows the form pos3(n, n, n).
  void typed(const char* tag, int fields) {
    const std::string_view line = next();
    if (m_lines.stopped()) return;
    if (!strict_typed(line, tag, fields)) {
      std::string form = std::string(tag) + "(";
      for (int i = 0; i < fields; ++i) form += i ? ", n" : "n";
      report(m_lines.line(), "not a " + form + ") value (reads as zeros, and so does every typed value after it)");
    }
  }

  bool strict_typed(std::string_view line, const char* tag, int fields) {
    const std::string_view t = trim(line);
    const std::size_t tag_length = std::strlen(tag);
    // The length test comes first because t[tag_length] needs a character there. The bracket must
    // follow the tag directly, though blanks around the whole value are allowed.
    if (t.size() < tag_length + 2 || t.substr(0, tag_length) != tag || t[tag_length] != '(' || t.back() != ')')
      return false;
    std::string_view inside = t.substr(tag_length + 1, t.size() - tag_length - 2);
    for (int i = 0; i < fields; ++i) {
      const std::size_t comma = inside.find(',');
      // A comma must be found for each field except the last. With three fields, "1,2" fails at
      // the second for want of a comma, and "1,2,3,4" fails at the third for having one.
      if ((comma == std::string_view::npos) != (i == fields - 1)) return false;
      const std::string_view field = trim(inside.substr(0, comma));
      float value;
      if (!strict_decimal(field, value) || !std::isfinite(value)) return false;
      if (comma != std::string_view::npos) inside.remove_prefix(comma + 1);
    }
    return true;
  }

  // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06.
  static std::string format(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }

  void finish() {
    switch (m_lines.state()) {
      case hokuva::show_lines_t::state_t::reading: {
        // Lines after the last record are ignored; blank ones do no harm.
        std::uint64_t first = 0, ignored = 0;
        // Runs until the reader stops, counting the lines that are not blank; `first` stays 0
        // until one is found.
        for (;;) {
          const std::string_view line = next();
          if (m_lines.stopped()) break;
          if (trim(line).empty()) continue;
          if (!first) first = m_lines.line();
          ++ignored;
        }
        // The reader never looks past the last record, so a long line there
        // is one more ignored line; the check reads no further than it.
        const bool long_line = m_lines.state() == hokuva::show_lines_t::state_t::too_long;
        if (long_line && !first) first = m_lines.stop_line();
        if (long_line) ++ignored;
        // All the ignored lines make one issue, reported at the first of them: two extra lines and
        // then an overlong one give a single report of 3 lines.
        if (ignored)
          report(first, std::to_string(ignored) + (ignored == 1 ? " line" : " lines") +
                            " after the last record, ignored" +
                            (long_line ? " (line " + std::to_string(m_lines.stop_line()) + " is longer than " +
                                             std::to_string(hokuva::max_line_length) +
                                             " bytes; the lines after it are not looked at)"
                                       : std::string()));
        break;
      }
      case hokuva::show_lines_t::state_t::past_end:
        report(m_lines.stop_line(), "the file ends before the last record its counts announce");
        break;
      case hokuva::show_lines_t::state_t::too_long:
        report(m_lines.stop_line(),
               "a line longer than " + std::to_string(hokuva::max_line_length) + " bytes: reading stops here");
        break;
      case hokuva::show_lines_t::state_t::read_error:
        report(m_lines.stop_line(), std::string("cannot be read: ") + std::strerror(m_lines.error()));
        break;
    }
  }

  // Must stay declared before m_lines: members are initialised in this order, and m_lines is given
  // m_progress.
  hokuva::load_progress_t m_progress;
  hokuva::show_lines_t m_lines;
  std::string m_name;
  std::size_t m_issues = 0;
};

}  // namespace

int check_command(const arguments_t& args) {
  if (args.size() != 1) return usage_error("check", "check", "expects FILE");
  const std::string& name = args[0];
  if (hokuva::is_show_script(name)) return check_script(name);
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(name, std::string("cannot be read: ") + std::strerror(errno));
  // Seeking to the end gives the size but moves the offset, so the next line goes back to the
  // start. A pipe cannot seek and gives -1, which is passed on as size 0.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size > 0) ::lseek(fd, 0, SEEK_SET);
  checker c(fd, size > 0 ? static_cast<std::uint64_t>(size) : 0, name);
  const bool started = c.start();
  // Kept now, because the close below may change errno before the message is made.
  const int error = errno;
  if (started) c.show();
  if (fd != STDIN_FILENO) ::close(fd);
  if (!started) return fail(name, std::string("cannot be read: ") + std::strerror(error));
  std::cout.flush();
  return c.issues() ? 1 : 0;
}

}  // namespace hokuva_show
