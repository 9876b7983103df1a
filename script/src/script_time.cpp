// Clock times and the one resolution path for every time of a script.
#include "hokuva/script/script_time.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace hokuva {
namespace {

// Digits with an optional fraction; false for anything else.
bool read_seconds(std::string_view text, double& value) {
  // A dot at either end is refused here because from_chars would accept ".5" and "5.".
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  // This also shuts out signs, exponents, "inf" and "nan", which from_chars could read.
  for (char c : text)
    if ((c < '0' || c > '9') && c != '.') return false;
  // Parsing stops at a second dot, so "1.2.3" fails the end check; a number too large for a double
  // fails through ec.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool read_whole(std::string_view text, double& value) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return read_seconds(text, value);
}

}  // namespace

// Writes `seconds` only on success. "1:02:03.5" splits into three fields: 2 + 60 * 1 = 62 minutes,
// then 3.5 + 60 * 62 = 3723.5.
bool parse_clock_time(std::string_view text, double& seconds) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() > 3) return false;
  double s = 0.0;
  if (!read_seconds(fields.back(), s)) return false;
  if (fields.size() > 1) {
    // After a colon the seconds are written with two digits.
    const std::string_view whole = fields.back().substr(0, fields.back().find('.'));
    if (whole.size() != 2 || s >= 60.0) return false;
    double m = 0.0;
    if (!read_whole(fields[fields.size() - 2], m)) return false;
    if (fields.size() == 3) {
      double h = 0.0;
      // Minutes are limited to two digits below 60 only when hours are given; "90:00" is valid and
      // gives 5400.
      if (!read_whole(fields[0], h) || fields[1].size() != 2 || m >= 60.0) return false;
      m += 60.0 * h;
    }
    s += 60.0 * m;
  }
  seconds = s;
  return true;
}

bool resolve_cue_time(const time_expression_t& time, time_kind_t kind, double from,
                      const time_resolver_t& resolver, double& seconds, std::string& error) {
  double value = 0.0;
  if (time.is_number) {
    value = time.seconds;
  } else if (!parse_clock_time(time.text, value)) {
    std::string why = "not seconds, m:ss.mmm or h:mm:ss.mmm";
    // The resolver sees only text that is no clock time, and `why` keeps its default unless the
    // resolver replaces it.
    if (!resolver || !resolver(time.text, kind, from, value, why)) {
      error = "cannot read time '" + time.text + "': " + why;
      return false;
    }
  }
  // NaN is not below zero, so finiteness needs its own test.
  if (!std::isfinite(value) || value < 0.0) {
    error = kind == time_kind_t::instant ? "a show time cannot be negative"
                                         : "a step cannot be negative";
    if (!std::isfinite(value)) error = "a time must be a finite number";
    return false;
  }
  seconds = value;
  return true;
}

std::string format_clock_time(double seconds) {
  // Rounding before splitting lets the carry through: 59.9996 becomes 60000 ms and prints
  // "1:00.000", not "0:60.000".
  const long long ms = std::llround(seconds * 1000.0);
  const long long sign = ms < 0 ? -1 : 1;
  const long long a = ms * sign;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", sign < 0 ? "-" : "", a / 60000,
                (a / 1000) % 60, a % 1000);
  return text;
}

}  // namespace hokuva
