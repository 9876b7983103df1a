/*
 * Builds JSON by appending to one string, with no tree in between. Each value passes through
 * comma(), which decides from m_first and m_after_key whether a separator is due, so calls chain
 * in the order of the text: an open, its keys and values, then the matching close. The caller must
 * keep opens and closes paired. is_utf8 tells a caller whether bytes can go through string() or
 * need base64().
 */
#include "web_json.h"

#include <cmath>
#include <cstdio>

namespace hokuva {

void json_writer_t::comma() {
  // A value after its key takes no comma; the key took it already, through string().
  if (m_after_key) {
    m_after_key = false;
    return;
  }
  if (!m_first.empty()) {
    if (!m_first.back()) m_text += ',';
    m_first.back() = false;
  }
}

json_writer_t& json_writer_t::open(char c) {
  comma();
  m_text += c;
  m_first.push_back(true);
  return *this;
}

json_writer_t& json_writer_t::close(char c) {
  m_text += c;
  // Needs an open container: pop_back on an empty vector is undefined.
  m_first.pop_back();
  return *this;
}

json_writer_t& json_writer_t::key(std::string_view name) {
  string(name);
  m_text += ':';
  m_after_key = true;
  return *this;
}

json_writer_t& json_writer_t::string(std::string_view text) {
  comma();
  m_text += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      m_text += '\\';
      m_text += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      m_text += escaped;
    } else {
      m_text += static_cast<char>(c);
    }
  }
  m_text += '"';
  return *this;
}

json_writer_t& json_writer_t::number(double value) {
  // JSON has no NaN or infinity. null() calls comma() itself, so this test must come before the
  // call below.
  if (!std::isfinite(value)) return null();
  comma();
  // 17 significant digits read back to the same double.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  m_text += text;
  return *this;
}

json_writer_t& json_writer_t::null() {
  comma();
  m_text += "null";
  return *this;
}

json_writer_t& json_writer_t::base64(std::string_view bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  comma();
  m_text += '"';
  m_text.reserve(m_text.size() + bytes.size() / 3 * 4 + 8);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    m_text += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  // One byte left gives two digits and ==, two give three digits and =: M becomes TQ==, Ma becomes
  // TWE=.
  if (const std::size_t left = bytes.size() - i) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    m_text += digits[v >> 18];
    m_text += digits[(v >> 12) & 63];
    m_text += left == 2 ? digits[(v >> 6) & 63] : '=';
    m_text += '=';
  }
  m_text += '"';
  return *this;
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

}  // namespace hokuva
