// Points OpenAL Soft at one of its own backends, so that the real audio path
// runs without a sound card: the wave-file writer (capturing what is played)
// or the null output. OpenAL Soft reads ALSOFT_CONF once, at its first call
// in the process, so this must run before any sound object is created.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>

namespace audio_test {

// Writes "<folder>/alsoft.conf" and sets ALSOFT_CONF to it. With a capture
// path the wave backend writes everything played into that file (its sizes
// are final once the device closes); with none, the null backend is used.
inline bool point_openal_at(const std::string& folder, const std::string& capture = {}) {
  const std::string conf = folder + "/alsoft.conf";
  std::ofstream out(conf, std::ios::trunc);
  if (capture.empty())
    out << "[general]\ndrivers=null\n";
  else
    out << "[general]\ndrivers=wave\n[wave]\nfile=" << capture << "\n";
  out.close();
  if (!out) return false;
  return setenv("ALSOFT_CONF", conf.c_str(), 1) == 0;
}

}  // namespace audio_test
