#pragma once
// Which files are show scripts: every program that takes a show file takes
// a script in its place, told apart by the name.
#include <string_view>

namespace hokuva {

// A name ending in ".toml" (as "harbour.show.toml") is a show script.
inline bool is_show_script(std::string_view path) {
  return path.size() > 5 && path.substr(path.size() - 5) == ".toml";
}

}  // namespace hokuva
