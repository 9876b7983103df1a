/*
 * Walks the text once, byte by byte and without recursion, adding open brackets to the dotted
 * parts of the current key. The first byte that takes the sum over the limit ends the walk, and
 * its line and column are handed back. Strings and comments are passed over, and syntax is not
 * judged.
 */
#include "toml_nesting.h"

#include <string>

namespace hokuva {

namespace {

class nesting_scan_t {
 public:
  explicit nesting_scan_t(std::string_view text) : m_text(text) {}

  // Good for one call per object, as the position is not rewound; where is written only on
  // failure.
  bool fits(place_t& where) {
    m_key = true;
    m_parts = 1;
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (c == '#') {
        while (m_at < m_text.size() && m_text[m_at] != '\n') step();
        continue;
      }
      if (c == '"' || c == '\'') {
        skip_string(c);
        continue;
      }
      if (c == '\n') {
        if (m_depth == 0) start_key();
        m_line_start = true;
        step();
        continue;
      }
      const bool first = m_line_start && c != ' ' && c != '\t' && c != '\r';
      if (first) m_line_start = false;
      if (c == '[' && m_depth == 0 && first) {
        // A table header: its name is a key, its brackets no nesting.
        start_key();
        m_header = true;
      } else if (c == ']' && m_header) {
        // In [[a.b]] the second '[' was counted as depth: the first ']' ends the header, the
        // second takes that depth back.
        m_header = false;
      } else if (c == '=') {
        m_key = false;
      } else if (c == '{' || c == '[') {
        ++m_depth;
        m_inline.push_back(c);
        if (c == '{') start_key();
        else m_key = false;
        // The extra 1 offsets the single part of a plain key: after x = the 100th '[' gives 100 +
        // 1 and passes, the 101st gives 102 and stops.
        if (m_depth + m_parts > max_toml_nesting + 1) return stop(where);
      } else if ((c == '}' || c == ']') && !m_inline.empty()) {
        --m_depth;
        m_inline.pop_back();
      } else if (c == ',' && !m_inline.empty() && m_inline.back() == '{') {
        start_key();
      } else if (c == '.' && (m_key || m_header)) {
        // The dot of a value such as 1.5 is not counted, as '=' has cleared m_key.
        ++m_parts;
        if (m_depth + m_parts > max_toml_nesting) return stop(where);
      }
      step();
    }
    return true;
  }

 private:
  void start_key() {
    m_key = true;
    m_parts = 1;
  }

  void step() {
    if (m_text[m_at] == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
    ++m_at;
  }

  bool at(std::string_view s) const { return m_text.substr(m_at, s.size()) == s; }

  // Past a string of any of TOML's four kinds; a key may be quoted, and a
  // dot or bracket inside a string is no nesting.
  void skip_string(char quote) {
    m_line_start = false;
    const std::string triple(3, quote);
    const bool multi = at(triple);
    for (int i = 0; i < (multi ? 3 : 1); ++i) step();
    while (m_at < m_text.size()) {
      // An escape is passed as a pair, so an escaped quote does not close the string.
      if (quote == '"' && m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
        step();
        step();
        continue;
      }
      if (multi ? at(triple) : m_text[m_at] == quote) {
        for (int i = 0; i < (multi ? 3 : 1); ++i) step();
        return;
      }
      if (!multi && m_text[m_at] == '\n') return;  // the parser says what is wrong
      step();
    }
  }

  bool stop(place_t& where) {
    where = {m_line, m_column};
    return false;
  }

  std::string_view m_text;
  std::size_t m_at = 0;
  unsigned m_line = 1, m_column = 1;
  bool m_line_start = true, m_key = true, m_header = false;
  std::size_t m_parts = 1, m_depth = 0;
  // The kinds of the open brackets, innermost last; its length equals m_depth.
  std::string m_inline;
};

}  // namespace

bool toml_nesting_fits(std::string_view text, place_t& where) { return nesting_scan_t(text).fits(where); }

std::string toml_nesting_message() {
  return "nested more than " + std::to_string(max_toml_nesting) +
         " levels deep (dotted key parts, arrays and inline tables together)";
}

}  // namespace hokuva
