/*
 * Keeps a fixed table of show names and the builders that append each show to a list; lookups scan
 * it for an exact name and give a pointer into it, or null when none matches.
 */
#include "hokuva/show/built_in_shows.h"

#include <filesystem>

#include "hokuva/show/sample.h"
#include "libgr/constants.h"

namespace hokuva {

namespace {

void makesimpledefault(std::vector<firework_t>& show) { makesimple(show, 6.25f, libgr::white); }

const built_in_show_t s_built_ins[] = {
    {"susuki", makesusuki}, {"simple", makesimpledefault}, {"blink", makeblink},
    {"single", makesingle}, {"random", makerandom},        {"miniexhibition", makeminiexhibition},
};

}  // namespace

std::span<const built_in_show_t> built_in_shows() { return s_built_ins; }

const built_in_show_t* find_built_in_show(std::string_view name) {
  for (const built_in_show_t& b : s_built_ins)
    if (name == b.name) return &b;
  return nullptr;
}

const built_in_show_t* built_in_show_unless_file(std::string_view name) {
  const built_in_show_t* built_in = find_built_in_show(name);
  std::error_code ignored;
  // symlink_status does not follow links, so even a link to nothing takes the name from the
  // built-in show, and so does an entry whose status cannot be read.
  if (built_in && std::filesystem::symlink_status(std::filesystem::path(name), ignored).type() !=
                      std::filesystem::file_type::not_found)
    return nullptr;
  return built_in;
}

std::string built_in_show_names() {
  std::string names;
  for (const built_in_show_t& b : s_built_ins) names += (names.empty() ? "" : ", ") + std::string(b.name);
  return names;
}

}  // namespace hokuva
