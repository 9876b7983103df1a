/*
 * Reads one option, given as a name and its value, into the options the programs share. A name it
 * does not know returns not_shared and leaves both the options and the error text alone, so the
 * caller can try its own options. A value that does not parse fills the error text and returns
 * wrong.
 */
#include "hokuva/render/shared_options.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace hokuva {

namespace {

// A number as written, whatever the locale; finite, and finite as a float,
// the precision the players' clocks keep.
bool read_seconds(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // The whole text has to be the number: "1.5s" stops at the s and is refused. "inf" parses but is
  // not finite, and 1e39 fits a double but not a float.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || !std::isfinite(static_cast<float>(v)))
    return false;
  value = v;
  return true;
}

// The looks' names as a choice: "classic or night".
std::string look_choices() {
  const std::vector<std::string_view> names = look_names();
  std::string text;
  // Three names a, b and c become "a, b or c"; a single name stands alone.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  return text;
}

}  // namespace

shared_option_t read_shared_option(std::string_view name, const std::string& value, shared_options_t& o,
                                   std::string& error) {
  // Returns the result as well as setting the text, so a branch can leave in one statement.
  auto wrong = [&](const char* what) {
    error = "option " + std::string(name) + ": '" + value + "' " + what;
    return shared_option_t::wrong;
  };
  if (name == "--look") {
    if (!parse_look(value, o.look)) return wrong(("is not " + look_choices()).c_str());
    // Set only after the value has parsed, so a refused look does not count as given.
    o.look_given = true;
  } else if (name == "--camera") {
    if (!parse_camera_preset(value, o.camera)) return wrong("is not audience or specified");
    o.camera_given = true;
  } else if (name == "--music") {
    if (value.empty()) return wrong("is not a file name");
    o.music = value;
  } else if (name == "--music-offset") {
    if (!read_seconds(value, o.music_offset)) return wrong("is not a number of seconds");
  } else if (name == "--sound-model") {
    if (!parse_sound_model(value, o.sound_model)) return wrong("is not plain or spatial");
  } else {
    return shared_option_t::not_shared;
  }
  return shared_option_t::read;
}

}  // namespace hokuva
