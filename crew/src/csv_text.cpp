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
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  return formula ? csv_field("'" + std::string(text), separator) : csv_field(text, separator);
}

std::string hundredths_text(double seconds) {
  const long long hundredths = std::llround(seconds * 100.0);
  char text[48];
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
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

}  // namespace hokuva
