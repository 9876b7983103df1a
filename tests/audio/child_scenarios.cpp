// Scenarios that need an OpenAL configuration of their own run in a fresh
// process of this binary (see run_child): chosen by HOKUVA_AUDIO_CHILD, they
// run before the tests would, print what they observe and exit.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "libwave/xaudio2.h"
#include "test_support/openal_env.h"
#include "music_scenarios.h"
#include "soak_scenarios.h"

namespace {

// Opens output device `device`, then loads and plays the file in
// HOKUVA_AUDIO_FILE, printing each result.
int play_on(std::size_t device) {
  std::unique_ptr<libwave::wave_t> w(libwave::wave_dispatch(device));
  const char* file = std::getenv("HOKUVA_AUDIO_FILE");
  std::cout << "load " << w->load(file ? file : "") << "\n" << std::flush;
  std::cout << "play " << w->play(false) << "\n" << std::flush;
  std::cout << "stop " << w->stop() << "\n" << std::flush;
  std::cout << "entries " << libwave::s_pxaudio->m_devices.size() << "\n" << std::flush;
  std::cout << "voices " << libwave::s_pxaudio->voices() << "\n" << std::flush;
  return 0;
}

// Prints every variable of the environment that OpenAL Soft reads.
int print_openal_environment() {
  for (char** e = environ; *e; ++e)
    if (test_support::is_openal_variable(*e)) std::cout << *e << "\n";
  return 0;
}

const int s_child = [] {
  const char* scenario = std::getenv("HOKUVA_AUDIO_CHILD");
  if (!scenario) return 0;
  const std::string s = scenario;
  if (s == "environment") std::exit(print_openal_environment());
  if (s.rfind("device=", 0) == 0) std::exit(play_on(std::stoul(s.substr(7))));
  if (s == "soak") std::exit(audio_test::soak());
  if (s == "long-music") std::exit(audio_test::long_music());
  if (s == "read-music") std::exit(audio_test::read_music());
  std::cerr << "unknown scenario " << s << "\n";
  std::exit(2);
}();

}  // namespace
