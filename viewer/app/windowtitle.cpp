/*
 * Builds the window's title from the look's name and the show path's last component, dropping its
 * directories.
 */
#include "windowtitle.h"

#include <filesystem>

namespace hokuva {

std::string window_title(look_kind_t look, const char* showfile) {
  const std::string show = showfile ? std::filesystem::path(showfile).filename().string() : "built-in show";
  return std::string("hokuva - ") + look_name(look) + " look - " + show;
}

}  // namespace hokuva
