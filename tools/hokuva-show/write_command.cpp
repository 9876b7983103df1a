// hokuva-show write NAME FILE [SPEED [R,G,B,A]]
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "show_file.h"

namespace hokuva_show {

namespace {

// The whole text must be one number; no locale, no leading space. Decimals
// and, as the show-file reader takes them, hexadecimal floats (0x1p3). A NaN
// or an infinity (written out, or beyond the float range) is no speed or
// colour a show can play.
bool parsefloat(const std::string& text, float& value) {
  const char* begin = text.data();
  const char* const end = begin + text.size();
  const bool negative = begin != end && *begin == '-';
  const char* digits = begin + (negative ? 1 : 0);
  std::chars_format format = std::chars_format::general;
  if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    // from_chars takes hexadecimal digits without their prefix, and a sign
    // only before it.
    digits += 2;
    if (*digits == '-' || *digits == '+') return false;
    format = std::chars_format::hex;
  } else {
    digits = begin;
  }
  const auto [ptr, ec] = std::from_chars(digits, end, value, format);
  if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value)) return false;
  if (format == std::chars_format::hex && negative) value = -value;
  return true;
}

bool parsecolor(const std::string& text, libgr::color3a_t& color) {
  float c[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',', start);
    if ((comma == std::string::npos) != (i == 3)) return false;
    const std::size_t stop = comma == std::string::npos ? text.size() : comma;
    if (!parsefloat(text.substr(start, stop - start), c[i])) return false;
    start = stop + 1;
  }
  color = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

int write_command(const arguments_t& args) {
  if (args.size() < 2) return usage_error("write", "write", "expects NAME FILE [SPEED [R,G,B,A]]");
  const std::string& name = args[0];
  const std::string& file = args[1];
  std::vector<hokuva::firework_t> show;
  if (name == "simple") {
    if (args.size() > 4) return usage_error("write", "write", "simple takes at most SPEED and R,G,B,A after FILE");
    float speed = 6.25f;
    libgr::color3a_t color = libgr::white;
    if (args.size() > 2 && !parsefloat(args[2], speed)) return usage_error("write", args[2], "SPEED is not a finite number");
    if (args.size() > 3 && !parsecolor(args[3], color))
      return usage_error("write", args[3], "the colour is not four finite numbers R,G,B,A");
    hokuva::makesimple(show, speed, color);
  } else {
    const hokuva::built_in_show_t* found = hokuva::find_built_in_show(name);
    if (!found) return usage_error("write", name, "unknown show (" + hokuva::built_in_show_names() + ")");
    if (args.size() > 2) return usage_error("write", "write", "only the simple show takes SPEED and R,G,B,A");
    found->build(show);
  }
  std::string reason;
  if (!saveshow(file, show, reason)) return fail(file, reason);
  return 0;
}

}  // namespace hokuva_show
