// Every end-to-end test process gets an X server of its own: no window of
// another test can cover the program's window or take its focus halfway
// through a drag. HOKUVA_E2E_DISPLAY=shared keeps the caller's display
// (./test --display, to watch the tests).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class private_display : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* mode = std::getenv("HOKUVA_E2E_DISPLAY");
    if (mode && std::strcmp(mode, "shared") == 0) return;
    int pipefd[2];
    if (pipe(pipefd) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // The server goes with this test process, however it ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(pipefd[0]);
      const std::string fd = std::to_string(pipefd[1]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) {
        dup2(quiet, 1);
        dup2(quiet, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipefd[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(pipefd[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipefd[0]);
    if (m_pid > 0 && !number.empty()) {
      setenv("DISPLAY", (":" + number).c_str(), 1);
    } else {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "e2e: no X server of its own; using DISPLAY=%s\n", display ? display : "(none)");
    }
  }

  void TearDown() override {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

::testing::Environment* const s_private_display = ::testing::AddGlobalTestEnvironment(new private_display);

}  // namespace
