// A show that restarts every frame (every field -0) plays several sounds a
// frame for as long as it runs: the viewer's threads and resident memory
// stay flat, and its error stream stays quiet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "viewer_process.h"
#include "x_screen.h"

using namespace std::chrono_literals;

#ifndef HOKUVA_SANITIZED
#define HOKUVA_SANITIZED 0
#endif

namespace {

// The viewer's cap on sounds in play at once.
constexpr long max_playbacks = 64;

long status_field(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

TEST(SoundSoak, AShowRestartingEveryFrameKeepsThreadsMemoryAndErrorsFlat) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok()) << "no X display";
  const std::string folder = e2e::make_temp_folder();
  const std::string simple = folder + "/simple.show", zero = folder + "/zero.show";
  ASSERT_EQ(std::system((std::string(HOKUVA_BIN_DIR) + "/hokuva-show write simple " + simple + " 25").c_str()), 0);
  // Every number but the shell count written as -0.
  std::ifstream in(simple);
  std::ostringstream out;
  std::string line;
  std::getline(in, line);
  out << line << "\n";
  const std::regex number("(^|[^A-Za-z0-9])-?[0-9]+(\\.[0-9]+)?");
  while (std::getline(in, line)) out << std::regex_replace(line, number, "$1-0") << "\n";
  std::ofstream(zero) << out.str();

  e2e::viewer_process viewer({{"--window", zero}, true, ""});
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  std::this_thread::sleep_for(2s);
  const long threads = status_field(viewer.pid(), "Threads"), rss = status_field(viewer.pid(), "VmRSS");
  long most_threads = threads, most_rss = rss;
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(500ms);
    most_threads = std::max(most_threads, status_field(viewer.pid(), "Threads"));
    most_rss = std::max(most_rss, status_field(viewer.pid(), "VmRSS"));
  }
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
  // Each of the at most 64 playbacks keeps at most its own worker, however
  // slowly the workers end; a thread kept for each play would add 360 a second.
  EXPECT_LE(most_threads, threads + max_playbacks);
  // Keeping each play's buffer would add 100 MB a second. A sanitizer keeps
  // freed memory aside in a quarantine that fills as fast as the machine
  // plays, so resident memory says nothing there.
  if (!HOKUVA_SANITIZED) EXPECT_LE(most_rss, rss + 32 * 1024) << "kB";
  const std::string err = viewer.err();
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 6) << err.substr(0, 400);
  std::filesystem::remove_all(folder);
}

}  // namespace
