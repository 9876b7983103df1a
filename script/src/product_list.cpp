// A designer's product list: strict CSV, every error located at its file,
// line and column, the file's size, rows and cells bounded.
#include "hokuva/script/product_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "hokuva/script/effect_library.h"
#include "libutils/regular_file.h"

namespace hokuva {
namespace {

// One field with its quoting removed. The position is where the field starts, at its opening quote
// if it has one, so later errors can point at it.
struct cell_t {
  std::string text;
  unsigned line = 0, column = 0;
};

// The line is where the row starts; quoted fields may carry the row over several lines.
struct row_t {
  std::vector<cell_t> cells;
  unsigned line = 0;
};

// RFC 4180 CSV: comma-separated fields, a field in double quotes may hold
// commas, line ends and "" for a quote. Columns count characters, not bytes.
class csv_reader_t {
 public:
  // Keeps references to the file name and the error list and a view of the text, so all three must
  // outlive the reader.
  csv_reader_t(std::string_view text, const std::string& file, std::vector<script_diagnostic_t>& errors)
      : m_text(text), m_file(file), m_errors(errors) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;  // a byte order mark
  }

  // False at the end of the text or after an error.
  bool next(row_t& row) {
    row.cells.clear();
    while (m_pos < m_text.size() && at_line_end()) skip_line_end();  // blank lines
    // False means either the end or an error, and callers ask failed() to tell them apart. Once an
    // error is recorded, no further row is given.
    if (m_pos >= m_text.size() || m_failed) return false;
    row.line = m_line;
    while (true) {
      cell_t cell;
      if (!read_cell(cell)) return false;
      row.cells.push_back(std::move(cell));
      if (m_pos >= m_text.size()) return true;
      if (at_line_end()) {
        skip_line_end();
        return true;
      }
      // A comma always promises another field: "a,b," at the end of the text loops once more and
      // yields a third, empty cell.
      ++m_pos;  // the comma
      ++m_column;
    }
  }

  bool failed() const { return m_failed; }

  // Also called by the value checks outside the reader, so a bad value stops the reading just as
  // bad syntax does.
  void error(unsigned line, unsigned column, const std::string& message) {
    m_errors.push_back({m_file, line, column, false, message});
    m_failed = true;
  }

 private:
  // Needs m_pos inside the text; callers test that first.
  bool at_line_end() const { return m_text[m_pos] == '\n' || m_text[m_pos] == '\r'; }

  // CR LF counts as one line end, and so does a lone CR or LF, which keeps line numbers right for
  // each style.
  void skip_line_end() {
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
    ++m_line;
    m_column = 1;
  }

  // One character (a whole UTF-8 sequence) into `out`; false on bytes that are not UTF-8.
  bool take(std::string& out) {
    const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
    // The sequence length comes from the lead byte's high bits: 0xC3 >> 5 is 6, so two bytes; 0xE2
    // >> 4 is 0xe, so three. A stray continuation byte such as 0x80 matches nothing and gives 0.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    // The length is checked against the text's end before the loop below looks at the continuation
    // bytes, so a sequence cut short is never read past the end.
    bool ok = length != 0 && m_pos + length <= m_text.size() && c != 0 && !(c < 0x20 && c != '\t');
    for (std::size_t i = 1; ok && i < length; ++i) ok = (static_cast<unsigned char>(m_text[m_pos + i]) & 0xc0) == 0x80;
    if (!ok) {
      error(m_line, m_column, c < 0x20 || c == 0x7f ? "a control character in the product list"
                                                    : "the product list is not UTF-8 text");
      return false;
    }
    out.append(m_text.substr(m_pos, length));
    m_pos += length;
    ++m_column;
    return true;
  }

  // On success m_pos rests on the comma, the line end or the end of the text, which next() relies
  // on. Nothing between two commas is a valid, empty cell.
  bool read_cell(cell_t& cell) {
    cell.line = m_line;
    cell.column = m_column;
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
      ++m_pos;
      ++m_column;
      while (true) {
        if (m_pos >= m_text.size()) {
          // Located at the opening quote, since the end of the text says nothing about which field
          // was left open.
          error(cell.line, cell.column, "this quoted field is never closed");
          return false;
        }
        if (m_text[m_pos] == '"') {
          // A doubled quote stands for one and does not close the field: "3"" shell" reads as 3"
          // shell.
          if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
            cell.text += '"';
            m_pos += 2;
            m_column += 2;
            continue;
          }
          ++m_pos;
          ++m_column;
          break;
        }
        if (at_line_end()) {
          // Whatever line end the file uses, the cell holds a single newline.
          cell.text += '\n';
          skip_line_end();
        } else if (!take(cell.text)) {
          return false;
        }
        if (!bounded(cell)) return false;
      }
      // Even a space between the closing quote and the comma is refused.
      if (m_pos < m_text.size() && m_text[m_pos] != ',' && !at_line_end()) {
        error(m_line, m_column, "a closing quote must end its field (a quote inside is written \"\")");
        return false;
      }
      return true;
    }
    while (m_pos < m_text.size() && m_text[m_pos] != ',' && !at_line_end()) {
      if (m_text[m_pos] == '"') {
        error(m_line, m_column, "a quote inside a field that does not start with one");
        return false;
      }
      // Checked after each character, so an unquoted field stops growing at most one character
      // past the cap.
      if (!take(cell.text) || !bounded(cell)) return false;
    }
    return true;
  }

  bool bounded(const cell_t& cell) {
    // Counts bytes, unlike columns; a field exactly at the cap passes.
    if (cell.text.size() <= max_product_cell_bytes) return true;
    error(cell.line, cell.column, "a field of more than " + std::to_string(max_product_cell_bytes) + " bytes");
    return false;
  }

  std::string_view m_text;
  const std::string& m_file;
  std::vector<script_diagnostic_t>& m_errors;
  std::size_t m_pos = 0;
  unsigned m_line = 1, m_column = 1;
  bool m_failed = false;
};

enum class column_t { part_number, maker, name, description, effect, caliber, colours, duration, prefire, shots,
                      net_explosive, hazard, price };

// The order here is the order in which error messages list the columns.
const std::vector<std::pair<std::string, column_t>>& column_names() {
  static const std::vector<std::pair<std::string, column_t>> names{
      {"part_number", column_t::part_number}, {"maker", column_t::maker},
      {"name", column_t::name},               {"description", column_t::description},
      {"effect", column_t::effect},           {"caliber", column_t::caliber},
      {"colours", column_t::colours},         {"duration", column_t::duration},
      {"prefire", column_t::prefire},         {"shots", column_t::shots},
      {"net_explosive", column_t::net_explosive}, {"hazard", column_t::hazard},
      {"price", column_t::price}};
  return names;
}

std::string known_columns() {
  std::string out;
  for (const auto& [name, column] : column_names()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// A number of the list: digits with an optional fraction, at most `most`.
bool read_number(const cell_t& cell, const char* what, double most, double& value, csv_reader_t& csv) {
  // Signs, exponents, hex and "inf" are refused before strtod could accept them. A second point
  // fails because find returns the first: in "1.2.3" the point at 3 is not the one at 1. ".5" and
  // "5." pass, a lone "." has no digits and does not.
  const std::string& t = cell.text;
  bool digits = false, ok = !t.empty();
  for (std::size_t i = 0; ok && i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i])))
      digits = true;
    else if (t[i] != '.' || t.find('.') != i)
      ok = false;
  }
  value = ok && digits ? std::strtod(t.c_str(), nullptr) : -1.0;
  if (ok && digits && std::isfinite(value) && value <= most) return true;
  // However long the cell, snprintf cuts the message to fit.
  char text[200];
  std::snprintf(text, sizeof text, "%s '%s' must be a number from 0 to %g, written as 12.5", what, t.c_str(), most);
  csv.error(cell.line, cell.column, text);
  return false;
}

// Strips spaces and tabs only. For "  a b " the first kept index is 2 and the last 4, so 3
// characters remain.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One row into a product; false (with the error) on a value that cannot be.
bool read_product(const row_t& row, const std::vector<column_t>& columns, product_t& p, csv_reader_t& csv) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Safe to index only because the caller has matched the row's field count to the header's.
    const cell_t& cell = row.cells[i];
    const std::string text = trimmed(cell.text);
    // A blank cell leaves the product's default in place and is no error, except for the part
    // number, checked at the end.
    if (text.empty()) continue;
    double v = 0.0;
    switch (columns[i]) {
      case column_t::part_number: p.part_number = text; break;
      case column_t::maker: p.maker = text; break;
      case column_t::name: p.name = text; break;
      case column_t::description: p.description = text; break;
      case column_t::effect: p.effect = text; p.effect_column = cell.column; break;
      case column_t::hazard: p.hazard = text; break;
      case column_t::caliber:
        // The number check gets the trimmed text but the cell's own position, so errors point at
        // the start of the field.
        if (!read_number({text, cell.line, cell.column}, "caliber", 1000, p.caliber, csv)) return false;
        break;
      case column_t::duration:
        if (!read_number({text, cell.line, cell.column}, "duration", 3600, p.duration, csv)) return false;
        break;
      case column_t::prefire:
        if (!read_number({text, cell.line, cell.column}, "prefire", 60, p.prefire, csv)) return false;
        break;
      case column_t::net_explosive:
        if (!read_number({text, cell.line, cell.column}, "net_explosive", 1e6, p.net_explosive, csv)) return false;
        break;
      case column_t::price:
        if (!read_number({text, cell.line, cell.column}, "price", 1e9, p.price, csv)) return false;
        break;
      case column_t::shots:
        if (!read_number({text, cell.line, cell.column}, "shots", 1000, v, csv)) return false;
        // read_number lets 0 and 2.5 through; neither is a count of shots. What passes is whole
        // and at most 1000, so the cast below is exact.
        if (v < 1 || v != std::floor(v)) {
          csv.error(cell.line, cell.column, "shots '" + text + "' must be a whole number from 1 to 1000");
          return false;
        }
        p.shots = static_cast<unsigned>(v);
        break;
      case column_t::colours: {
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
          libgr::color3a_t colour;
          // Parsed only to check it; the product keeps the word as written. "red #00ff00" gives
          // two entries.
          if (!parse_colour(word, colour)) {
            csv.error(cell.line, cell.column, "unknown colour '" + word + "' (colours are names or \"#rrggbb\" " +
                                                  "separated by spaces)");
            return false;
          }
          p.colours.push_back(word);
        }
        break;
      }
    }
  }
  if (p.part_number.empty()) {
    csv.error(row.line, 1, "a product needs its part_number");
    return false;
  }
  return true;
}

}  // namespace

// All or nothing: the first error ends the list, and out is touched only once every row has been
// read.
bool read_product_list(std::string_view text, const std::string& file, std::vector<product_t>& out,
                       std::vector<script_diagnostic_t>& errors) {
  if (text.size() > max_product_list_bytes) {
    // Line and column 0 mark an error of the whole file. The shift by 20 turns bytes into MiB.
    errors.push_back({file, 0, 0, false,
                      "the product list is larger than " + std::to_string(max_product_list_bytes >> 20) + " MiB"});
    return false;
  }
  csv_reader_t csv(text, file, errors);
  row_t header;
  if (!csv.next(header)) {
    // A syntax error has already been reported; only a text with no rows at all needs this
    // message.
    if (!csv.failed()) csv.error(1, 1, "the product list is empty: its first row names the columns (" +
                                           known_columns() + ")");
    return false;
  }
  std::vector<column_t> columns;
  for (const cell_t& cell : header.cells) {
    const auto& names = column_names();
    // Names must match exactly: "Maker" or " maker" is unknown, since header cells are not
    // trimmed. Columns may come in any order.
    const auto known = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == cell.text; });
    if (known == names.end()) {
      csv.error(cell.line, cell.column, "unknown column '" + cell.text + "' (known: " + known_columns() + ")");
      return false;
    }
    if (std::find(columns.begin(), columns.end(), known->second) != columns.end()) {
      csv.error(cell.line, cell.column, "column '" + cell.text + "' is named twice");
      return false;
    }
    columns.push_back(known->second);
  }
  if (std::find(columns.begin(), columns.end(), column_t::part_number) == columns.end()) {
    csv.error(header.line, 1, "the product list needs a part_number column");
    return false;
  }
  std::vector<product_t> read;
  std::map<std::string, unsigned> lines;  // part number to its row's line
  row_t row;
  while (csv.next(row)) {
    // Tested once a further row has been read, so a list of exactly the maximum passes.
    if (read.size() == max_product_list_rows) {
      csv.error(row.line, 1, "more than " + std::to_string(max_product_list_rows) + " products in one list");
      return false;
    }
    if (row.cells.size() != columns.size()) {
      // With too many fields the error points at the first surplus one: under a header of 3, a row
      // of 5 is reported at its fourth.
      csv.error(row.line, row.cells.size() > columns.size() ? row.cells[columns.size()].column : 1,
                "this row has " + std::to_string(row.cells.size()) + " fields, the header " +
                    std::to_string(columns.size()));
      return false;
    }
    product_t p;
    p.file = file;
    p.line = row.line;
    if (!read_product(row, columns, p, csv)) return false;
    // emplace leaves an existing entry alone, so the message names the line that listed the part
    // number first. Part numbers are compared after trimming.
    const auto [at, fresh] = lines.emplace(p.part_number, row.line);
    if (!fresh) {
      csv.error(row.line, 1, "part number '" + p.part_number + "' is already listed at line " + std::to_string(at->second));
      return false;
    }
    read.push_back(std::move(p));
  }
  // The loop also ends on a syntax error; without this test the rows before it would be taken as a
  // complete list.
  if (csv.failed()) return false;
  out.insert(out.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

// The list beside the script comes before the user's own, and find_product depends on that order.
std::vector<std::string> product_list_paths(const std::string& script_path) {
  namespace fs = std::filesystem;
  // A script path without a folder has an empty parent, which leaves "products.csv" in the working
  // directory.
  std::vector<fs::path> candidates{fs::path(script_path).parent_path() / "products.csv"};
  // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data && *data == '/')
    candidates.push_back(fs::path(data) / "hokuva" / "products.csv");
  else if (home && *home)
    candidates.push_back(fs::path(home) / ".local" / "share" / "hokuva" / "products.csv");
  std::vector<std::string> out;
  // A path that cannot be examined counts as no list instead of throwing.
  std::error_code ignored;
  for (const fs::path& p : candidates)
    if (fs::is_regular_file(p, ignored)) out.push_back(p.lexically_normal().string());
  return out;
}

// Goes on after a list that fails, so one call reports the errors of each. Products of the good
// lists are added even when the result is false; with no list at all it succeeds and adds nothing.
bool read_product_lists(const std::string& script_path, std::vector<product_t>& out,
                        std::vector<script_diagnostic_t>& errors) {
  bool ok = true;
  for (const std::string& path : product_list_paths(script_path)) {
    // Only a regular file within the cap is read: a FIFO never blocks, a device never fills memory.
    const libutils::file_kind_t kind{"product list", max_product_list_bytes};
    std::string text, reason;
    if (!libutils::read_regular_file(path, kind, text, reason)) {
      // Tests whether the reason starts with these words, so it depends on the wording
      // read_regular_file uses.
      const bool too_large = reason.rfind("is larger", 0) == 0;
      errors.push_back({path, 0, 0, false,
                        too_large ? "the product list is larger than " + std::to_string(max_product_list_bytes >> 20) +
                                        " MiB"
                                  : "cannot read the product list: " + reason});
      ok = false;
      continue;
    }
    // &= does not short-circuit, so a list is read even after an earlier one failed.
    ok &= read_product_list(text, path, out, errors);
  }
  return ok;
}

// Duplicates are refused only within one list; across lists the first match wins, so the list
// beside the script overrides the user's. The pointer is into the vector and dies when that grows
// or goes away. Null when nothing matches.
const product_t* find_product(const std::vector<product_t>& products, std::string_view part_number) {
  for (const product_t& p : products)
    if (p.part_number == part_number) return &p;
  return nullptr;
}

}  // namespace hokuva
