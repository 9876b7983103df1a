// OpenAL Soft takes its backend and much else from ALSOFT_* variables of the
// environment, which a developer's desktop often sets (ALSOFT_DRIVERS=pulse).
// A test that opens a device chooses its backend through a configuration
// file of its own and hides every such variable of the caller from OpenAL.
#pragma once
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// The variables OpenAL Soft reads: ALSOFT_* and its internal __ALSOFT_*.
inline bool is_openal_variable(const char* entry) {
  return std::strncmp(entry, "ALSOFT_", 7) == 0 || std::strncmp(entry, "__ALSOFT_", 9) == 0;
}

// Writes a configuration choosing one backend: the wave-file writer into
// capture, or with no capture the null output. False if it cannot be written.
inline bool write_openal_conf(const std::string& path, const std::string& capture = {},
                              const std::string& general = {}) {
  std::ofstream out(path, std::ios::trunc);
  if (capture.empty())
    out << "[general]\ndrivers=null\n" << general;
  else
    out << "[general]\ndrivers=wave\n" << general << "[wave]\nfile=" << capture << "\n";
  out.close();
  return static_cast<bool>(out);
}

// Removes every OpenAL variable from this process's environment.
inline void forget_openal_environment() {
  std::vector<std::string> names;
  for (char** e = environ; *e; ++e)
    if (is_openal_variable(*e)) {
      const char* eq = std::strchr(*e, '=');
      names.emplace_back(*e, eq ? static_cast<std::size_t>(eq - *e) : std::strlen(*e));
    }
  for (const std::string& name : names) unsetenv(name.c_str());
}

// This process uses the configuration at conf and nothing of the caller's.
// OpenAL Soft reads its environment once, at its first call in the process,
// so this must run before any sound object is created.
inline bool use_openal_conf(const std::string& conf) {
  forget_openal_environment();
  return setenv("ALSOFT_CONF", conf.c_str(), 1) == 0;
}

// The environment for a child process: this one's without any OpenAL
// variable, then ALSOFT_CONF=conf, then the extra entries ("NAME=value").
inline std::vector<std::string> environment_with_openal_conf(const std::string& conf,
                                                             const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (is_openal_variable(*e)) continue;
    bool replaced = false;
    for (const std::string& x : extra)
      if (const auto eq = x.find('='); eq != std::string::npos && std::strncmp(*e, x.c_str(), eq + 1) == 0)
        replaced = true;
    if (!replaced) env.emplace_back(*e);
  }
  env.push_back("ALSOFT_CONF=" + conf);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace test_support
