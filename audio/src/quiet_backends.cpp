#include "quiet_backends.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>

namespace libwave {
namespace {

// The ALSA library's error handler type; its lines say nothing a user can act on.
extern "C" void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

using alsa_handler_t = void (*)(const char*, int, const char*, int, const char*, ...);
using set_handler_t = int (*)(alsa_handler_t);

}  // namespace

void quiet_backend_logs() {
  // A user who asks for OpenAL Soft's log wants the backends' lines too.
  if (std::getenv("ALSOFT_LOGLEVEL")) return;
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // OpenAL Soft loads the ALSA library itself, by the same name: the handler
  // set here is the one its backend's calls use. No ALSA, nothing to silence.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<set_handler_t>(dlsym(alsa, "snd_lib_error_set_handler"))) set(silent_alsa_error);
  // Kept loaded: OpenAL Soft's backend uses the same library from now on.
}

}  // namespace libwave
