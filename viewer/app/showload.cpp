#include "showload.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "hokuva/loadsave.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

bool fail(const std::string& message) {
  libutils::error();
  std::cerr << "hokuva: " << message << std::endl;
  return false;
}

}  // namespace

std::string not_a_show_message(const std::string& path) {
  // The reader tells only that it stopped before the last record its counts
  // announce; once it tells the line, name it here.
  return "'" + path + "' is not a show file: reading stopped before the last record its counts announce";
}

bool load_show_file(const std::string& path, std::vector<firework_t>& show) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    return fail("cannot open show file '" + path + "': " + std::strerror(EISDIR));
  errno = 0;
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    const int error = errno ? errno : ENOENT;
    return fail("cannot open show file '" + path + "': " + std::strerror(error));
  }
  if (!load(path.c_str(), show)) return fail(not_a_show_message(path));
  if (show.empty()) return fail("'" + path + "' holds no shells: there is nothing to show");
  return true;
}

}  // namespace hokuva
