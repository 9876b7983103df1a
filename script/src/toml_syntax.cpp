/*
 * Rewords a parser's error text by matching fixed English phrases. The message is first split into
 * what was being parsed and what went wrong; the first half gets a friendlier name, the second
 * goes through a chain of replacements. Wording that matches nothing passes through unchanged, so
 * an unfamiliar message still reaches the reader.
 */
#include "toml_syntax.h"

#include <utility>

namespace hokuva {
namespace {

// Resumes after the inserted text, so a replacement is not searched again. from must not be empty,
// or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// What the reader was reading, as a designer names it.
std::string where(std::string_view scope) {
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"table header", "a [table] header"},
      {"array-of-tables header", "a [[table]] header"},
      {"key-value pair", "a 'key = value' line"},
      {"inline table", "an inline table { ... }"},
      {"array", "a list [ ... ]"},
      {"floating-point", "a number"},
      {"integer", "a number"},
      {"string", "a string"},
      {"bare key", "a key"},
  };
  for (const auto& [raw, named] : names)
    if (scope == raw) return std::string(named);
  // A scope missing from the table keeps its own name and gets an article by its first letter:
  // "offset" gives "an offset".
  const bool vowel = !scope.empty() && std::string_view("aeiou").find(scope.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(scope);
}

}  // namespace

std::string toml_syntax_message(std::string_view description) {
  std::string scope, what(description);
  constexpr std::string_view lead = "Error while parsing ";
  if (description.substr(0, lead.size()) == lead) {
    // Without a colon the description stays whole and no scope is named.
    const std::size_t colon = description.find(": ", lead.size());
    if (colon != std::string_view::npos) {
      scope = where(description.substr(lead.size(), colon - lead.size()));
      what = std::string(description.substr(colon + 2));
    }
  }
  if (what.rfind("cannot redefine existing ", 0) == 0) {
    // "cannot redefine existing integer 'at'": the name, when the reader gives it.
    const std::size_t open = what.find('\'');
    // With no opening quote npos is carried on, which selects the general wording below.
    const std::size_t close = open == std::string::npos ? open : what.find('\'', open + 1);
    what = close == std::string::npos ? "a key or table is given twice"
                                      : what.substr(open, close - open + 1) + " is given twice";
  }
  if (what.find("control character") != std::string::npos)
    what = "a control character or the end of the line inside a string (is its closing quote missing?)";
  replace_all(what, "expected value", "expected a value");
  replace_all(what, "saw '\\n'", "found the end of the line");
  replace_all(what, "saw '\n'", "found the end of the line");
  replace_all(what, "saw '\\r'", "found the end of the line");
  replace_all(what, "saw EOF", "found the end of the file");
  replace_all(what, "encountered end-of-file", "the file ends first");
  replace_all(what, "value-terminator", "the end of the value");
  replace_all(what, "bare key starting character or string delimiter", "a key (a name or a \"quoted\" one)");
  // Has to come after the longer "saw" phrases above, which would no longer match once this had
  // changed their first word.
  replace_all(what, "saw ", "found ");
  return "not valid TOML" + (scope.empty() ? std::string() : " in " + scope) + ": " + what;
}

}  // namespace hokuva
