#include "soak_scenarios.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "audio_support.h"
#include "libwave/xaudio2.h"

namespace audio_test {

namespace {

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int soak() {
  using clock = std::chrono::steady_clock;
  const char* file = std::getenv("HOKUVA_AUDIO_FILE");
  const char* length = std::getenv("HOKUVA_SOAK_SECONDS");
  const int seconds = length ? std::atoi(length) : 5;
  std::unique_ptr<libwave::xaudio2_t> w(static_cast<libwave::xaudio2_t*>(libwave::wave_dispatch(0)));
  std::cout << "load " << w->load(file ? file : "") << "\n" << std::flush;
  // The threads before any play: each playback adds at most its own worker.
  std::cout << "base " << thread_count() << "\n" << std::flush;
  // A show restarting every frame at 60 frames a second plays about 360
  // sounds a second: six a frame.
  const auto frame = std::chrono::microseconds(1000000 / 60);
  const auto start = clock::now();
  auto next = start;
  for (int second = 1; second <= seconds; ++second) {
    for (int f = 0; f < 60; ++f) {
      for (int i = 0; i < 6; ++i) w->play(false);
      next += frame;
      std::this_thread::sleep_until(next);
    }
    std::cout << "sample " << second << " " << thread_count() << " " << libwave::s_pxaudio->voices() << " "
              << w->playbacks() << " " << resident_kb() << "\n"
              << std::flush;
  }
  return 0;
}

}  // namespace audio_test
