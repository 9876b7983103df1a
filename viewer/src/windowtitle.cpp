/*
 * Joins the title from three parts, keeping only the last element of a show's path: /a/b.txt gives
 * b.txt.
 */
#include "windowtitle.h"

#include <filesystem>

namespace hokuva {

std::string window_title(std::string_view look, const std::optional<std::string>& showfile) {
  const std::string show = showfile ? std::filesystem::path(*showfile).filename().string() : "built-in show";
  return "hokuva - " + show + " - " + std::string(look) + " look";
}

}  // namespace hokuva
