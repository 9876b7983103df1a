/*
 * Turns text and numbers into the fields of firing script files. Times are first snapped to the
 * firing resolution, then printed from whole integer units, so the digits come from one rounded
 * count. Text passes through filters for ASCII or single-line formats, and through quoting where a
 * separator could split it. The functions share no state.
 */
#include "csv_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hokuva {

std::string csv_field(std::string_view text, char separator) {
  if (text.find_first_of(std::string{separator} + "\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string csv_text_field(std::string_view text, char separator) {
  // A spreadsheet reads a cell starting with one of these characters as a formula, so a leading
  // apostrophe makes it text: "-5" becomes "'-5".
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  return formula ? csv_field("'" + std::string(text), separator) : csv_field(text, separator);
}

std::string hundredths_text(double seconds) {
  const long long hundredths = std::llround(seconds * 100.0);
  char text[48];
  // The sign is printed apart because -5 / 100 is 0 and would lose it: -0.05 gives "-0.05".
  std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "",
                std::llabs(hundredths) / 100, std::llabs(hundredths) % 100);
  return text;
}

std::string ascii_only(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c >= 0xc0) {
      // One '?' for a whole UTF-8 sequence.
      out += '?';
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80) ++i;
    } else {
      out += '?';
    }
  }
  return out;
}

std::string number_text(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%g", value);
  // printf follows the C locale, whose decimal comma would split a CSV field.
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

double rounded_to_resolution(double seconds, double resolution) {
  // Written negated so that a NaN resolution also returns the time unchanged, like zero or a
  // negative one.
  if (!(resolution > 0)) return seconds;
  return std::round(seconds / resolution) * resolution;
}

int resolution_decimals(double resolution) {
  // For 0.25, 2.5 is not whole but 25 is, giving 2; the count stops at 3.
  int decimals = 0;
  // The fewest decimals that write every multiple of the resolution exactly.
  while (decimals < 3 && std::fabs(resolution * std::pow(10.0, decimals) -
                                   std::round(resolution * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  return decimals;
}

std::string resolution_text(double seconds, double resolution) {
  const int decimals = resolution_decimals(resolution);
  const double scale = std::pow(10.0, decimals);
  // 1.237 s at 0.05 snaps to 1.25, then 125 units, printed "1.25".
  const long long units = std::llround(rounded_to_resolution(seconds, resolution) * scale);
  const long long whole = std::llabs(units) / static_cast<long long>(scale);
  const long long fraction = std::llabs(units) % static_cast<long long>(scale);
  char text[64];
  if (decimals == 0)
    std::snprintf(text, sizeof text, "%s%lld", units < 0 ? "-" : "", whole);
  else
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "", whole, decimals, fraction);
  return text;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    // Leading empty parts add no separator, but later empty ones do.
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace hokuva
