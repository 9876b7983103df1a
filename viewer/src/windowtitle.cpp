/*
 * Builds the title from the look's name and the show file's name, dropping directories:
 * shows/a.txt gives a.txt.
 */
#include "windowtitle.h"

#include <filesystem>

namespace hokuva {

std::string window_title(look_kind_t look, const std::optional<std::string>& showfile) {
  const std::string show = showfile ? std::filesystem::path(*showfile).filename().string() : "built-in show";
  return "hokuva - " + show + " - " + look_name(look) + " look";
}

}  // namespace hokuva
