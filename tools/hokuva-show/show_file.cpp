#include "show_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hokuva/loadsave.h"

namespace hokuva_show {

bool loadshow(const std::string& path, std::vector<hokuva::firework_t>& show, std::string& reason) {
  // load gives one answer for both failures; telling them apart helps the user.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    reason = "is a folder, not a show file";
    return false;
  }
  errno = 0;
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    const int error = errno;
    reason = error ? std::string("cannot be read: ") + std::strerror(error) : "cannot be read";
    return false;
  }
  if (!hokuva::load(path.c_str(), show)) {
    reason = "ends before the last record its counts announce";
    return false;
  }
  return true;
}

bool saveshow(const std::string& path, const std::vector<hokuva::firework_t>& show, std::string& reason) {
  errno = 0;
  if (hokuva::save(path.c_str(), show)) return true;
  const int error = errno;
  reason = error ? std::string("cannot be written: ") + std::strerror(error) : "cannot be written";
  return false;
}

}  // namespace hokuva_show
