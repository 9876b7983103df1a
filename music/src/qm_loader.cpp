#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "libutils/error.h"
#include "qm_module.h"

namespace hokuva::detail {

namespace {

// The module lies at HOKUVA_QM_MODULE from the folder of the running
// program: bin/ and tests/ in a build tree, bin/ where installed.
std::string module_path() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return HOKUVA_QM_MODULE;
  std::string dir(exe, std::size_t(n));
  dir.erase(dir.find_last_of('/') + 1);
  return dir + HOKUVA_QM_MODULE;
}

qm_track_fn open_module() {
  const std::string path = module_path();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    libutils::report("cannot open the beat tracker %s: %s", path.c_str(), dlerror());
    return nullptr;
  }
  const auto track = reinterpret_cast<qm_track_fn>(dlsym(module, "hokuva_qm_track"));
  if (!track) libutils::report("the beat tracker %s has no hokuva_qm_track", path.c_str());
  return track;
}

}  // namespace

qm_track_fn qm_track() {
  static const qm_track_fn opened = open_module();
  return opened;
}

}  // namespace hokuva::detail
