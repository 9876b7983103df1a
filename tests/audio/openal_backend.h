// Points OpenAL Soft at one of its own backends, so that the real audio path
// runs without a sound card: the wave-file writer (capturing what is played)
// or the null output. OpenAL Soft reads ALSOFT_CONF once, at its first call
// in the process, so this must run before any sound object is created.
#pragma once
#include <string>

#include "test_support/openal_env.h"

namespace audio_test {

// Writes "<folder>/alsoft.conf" and sets ALSOFT_CONF to it, with every other
// ALSOFT_* variable of the caller removed. With a capture path the wave
// backend writes everything played into that file (its sizes are final once
// the device closes); with none, the null backend is used.
inline bool point_openal_at(const std::string& folder, const std::string& capture = {}) {
  const std::string conf = folder + "/alsoft.conf";
  return test_support::write_openal_conf(conf, capture) && test_support::use_openal_conf(conf);
}

}  // namespace audio_test
