/*
 * Builds an ordered list of absolute paths for a data file and picks the first that is a regular
 * file. The process's own folder and environment are read in one step into a plain struct, and the
 * list is then made from that struct alone, without touching the disk; only the final search calls
 * stat. Places that are empty or relative drop out of the list, so an unknown program folder
 * merely shortens it.
 */
#include "libutils/datafile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace libutils {

namespace {

bool is_absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string join(std::string dir, const std::string& name) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The root already ends in its separator: "/" and "share" give "/share", not "//share".
  return dir == "/" ? dir + name : dir + '/' + name;
}

// "/opt/h" for "/opt/h/bin/", "/" for "/bin" and for "/".
std::string parent_of(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string::size_type slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

std::vector<std::string> split_colons(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    // With no colon left, find gives npos and min cuts it to the text's end; start then passes
    // size() and the loop stops. "a::b" gives "a", "" and "b".
    const std::string::size_type end = std::min(text.find(':', start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string getenv_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool is_regular_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> data_file_candidates(const std::string& name, const std::string& app,
                                              const data_places_t& places) {
  if (is_absolute(name)) return {name};
  // Never the working folder: a file left there would be taken silently.
  std::vector<std::string> candidates;
  const std::string app_name = join(app, name);
  if (is_absolute(places.program_dir)) {
    candidates.push_back(join(places.program_dir, name));
    // A program in PREFIX/bin finds the data installed with it in PREFIX/share,
    // wherever the installed tree was put.
    candidates.push_back(join(join(parent_of(places.program_dir), "share"), app_name));
  }

  // When neither variable holds an absolute path, no user folder is tried.
  if (is_absolute(places.xdg_data_home))
    candidates.push_back(join(places.xdg_data_home, app_name));
  else if (is_absolute(places.home))
    candidates.push_back(join(join(places.home, ".local/share"), app_name));

  // The defaults replace only an empty value; a list of nothing but relative entries adds no
  // candidate.
  const std::string dirs = places.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : places.xdg_data_dirs;
  for (const std::string& dir : split_colons(dirs))
    if (is_absolute(dir)) candidates.push_back(join(dir, app_name));

  // Joined with name alone, since this folder is already the program's own.
  if (is_absolute(places.installed_dir)) candidates.push_back(join(places.installed_dir, name));
  return candidates;
}

data_places_t current_data_places(const std::string& installed_dir) {
  data_places_t places;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  // readlink cuts a long path silently, so a full buffer counts as unknown. For
  // "/opt/h/bin/hokuva" slash stops at 11 and 10 characters are kept, "/opt/h/bin"; for "/hokuva"
  // it stops at 1 and "/" stays.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof exe) {
    std::size_t slash = static_cast<std::size_t>(n);
    while (slash > 0 && exe[slash - 1] != '/') --slash;
    places.program_dir.assign(exe, slash > 1 ? slash - 1 : slash);
  }
  places.xdg_data_home = getenv_or_empty("XDG_DATA_HOME");
  places.home = getenv_or_empty("HOME");
  places.xdg_data_dirs = getenv_or_empty("XDG_DATA_DIRS");
  places.installed_dir = installed_dir;
  return places;
}

std::string find_existing_data_file(const std::string& name, const std::string& app,
                                    const std::string& installed_dir) {
  for (const std::string& candidate : data_file_candidates(name, app, current_data_places(installed_dir)))
    if (is_regular_file(candidate)) return candidate;
  return {};
}

std::string find_data_file(const std::string& name, const std::string& app, const std::string& installed_dir) {
  const std::string found = find_existing_data_file(name, app, installed_dir);
  return found.empty() ? name : found;
}

}  // namespace libutils
