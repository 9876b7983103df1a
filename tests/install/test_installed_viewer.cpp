// The installed viewer started from a folder that has nothing to do with it:
// it finds its installed sound through the data folders and plays the show
// that the installed show tool wrote, with OpenAL Soft's wave-file backend
// recording what it plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installed_tree.h"
#include "test_support/openal_env.h"
#include "wave_capture.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

namespace fs = install_test::fs;

// The installed program run in a folder of its own, with the environment given.
class installed_viewer {
 public:
  installed_viewer(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env)
      : m_err(folder / "viewer-stderr.txt") {
    // A busy X server now and then resets a new connection: start again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
      launch(program, folder, args, env);
      const std::optional<int> early = wait_exit(1s);
      if (!early || *early != 1 || err() != "glfwInit() failed.\n") return;
      m_status.reset();
    }
  }
  ~installed_viewer() {
    if (!m_status && m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t pid() const { return m_pid; }
  std::string err() const { return test_support::read_file(m_err); }
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return m_status;
  }

 private:
  void launch(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    m_pid = fork();
    if (m_pid == 0) {
      const int out = open((folder / "viewer-stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      // The caller's OpenAL settings stay out: the test chooses the backend.
      test_support::forget_openal_environment();
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& a : argv_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  fs::path m_err;
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

struct lookup_case {
  const char* label;
  // Where XDG_DATA_HOME and XDG_DATA_DIRS point; "PREFIX" stands for the
  // installation's prefix, "NONE" for an empty folder of the test's.
  const char* data_home;
  const char* data_dirs;
};

std::ostream& operator<<(std::ostream& out, const lookup_case& c) { return out << c.label; }

std::string expand(std::string text, const fs::path& prefix, const fs::path& none) {
  for (const auto& [word, value] : {std::pair<std::string, std::string>{"PREFIX", prefix.string()},
                                    std::pair<std::string, std::string>{"NONE", none.string()}})
    for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
  return text;
}

// A caller's OpenAL settings, as a desktop session sets them, for the length
// of a test: the programs the test starts must not see them.
class callers_openal_settings {
 public:
  callers_openal_settings() { setenv("ALSOFT_DRIVERS", "null", 1); }
  ~callers_openal_settings() { unsetenv("ALSOFT_DRIVERS"); }
};

class InstalledViewer : public testing::TestWithParam<lookup_case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok()) << tree.log();
    shows = tree.work() / "shows";
    stage = tree.work() / "stage";
    none = tree.work() / "no-data";
    for (const fs::path& p : {shows, stage, none}) fs::create_directories(p);
  }

  // The environment of a run: the data folders of the case, and OpenAL Soft
  // on its wave backend writing into the stage folder.
  std::vector<std::pair<std::string, std::string>> environment(const lookup_case& c) {
    const fs::path conf = stage / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << (stage / "capture.wav").string() << "\n";
    return {{"ALSOFT_CONF", conf.string()},
            {"XDG_DATA_HOME", expand(c.data_home, tree.prefix(), none)},
            {"XDG_DATA_DIRS", expand(c.data_dirs, tree.prefix(), none)}};
  }

  callers_openal_settings callers;
  install_test::installed_tree tree;
  fs::path shows, stage, none;
};

TEST_P(InstalledViewer, PlaysTheWrittenShowWithItsInstalledSound) {
  const auto write = test_support::run_program(tree.bin("hokuva-show").string(),
                                               {"write", "susuki", (shows / "show.txt").string()}, shows);
  ASSERT_EQ(write.status, 0) << write.err;

  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok());
  installed_viewer viewer(tree.bin("hokuva"), stage, {(shows / "show.txt").string()}, environment(GetParam()));
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  // The burst, and with it its sound, comes 2 s into the show.
  ASSERT_TRUE(screen.wait_screenshot([](const e2e::rgb_image& i) { return i.count_bright() > 400; }, 10s));
  std::this_thread::sleep_for(1s);
  screen.request_close(*w);
  ASSERT_EQ(viewer.wait_exit(10s), 0) << viewer.err();
  EXPECT_EQ(viewer.err(), "");

  const e2e::capture c = e2e::read_capture((stage / "capture.wav").string());
  ASSERT_GT(c.rate, 0);
  const std::vector<double> onsets = e2e::sound_onsets(c);
  ASSERT_EQ(onsets.size(), 2u) << "the launch and the burst";
  EXPECT_NEAR(onsets[1] - onsets[0], 2.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolders, InstalledViewer,
    testing::Values(lookup_case{"found_in_a_system_data_folder", "NONE", "NONE:PREFIX/share"},
                    lookup_case{"found_in_the_user_data_folder", "PREFIX/share", "NONE"},
                    lookup_case{"found_in_the_tree_the_program_sits_in", "NONE", "NONE"}),
    [](const testing::TestParamInfo<lookup_case>& info) { return std::string(info.param.label); });

TEST(InstalledViewerWithoutItsSound, SaysWaveLoadFailedAndEndsWithStatusOne) {
  if (fs::exists(fs::path(HOKUVA_DATA_DIR) / "reverb.wav")) GTEST_SKIP() << "hokuva is installed on this machine";
  // With the caller's null backend the viewer would get further: the test's must win.
  callers_openal_settings callers;
  install_test::installed_tree tree;
  ASSERT_TRUE(tree.ok()) << tree.log();
  fs::remove(tree.prefix() / "share/hokuva/reverb.wav");
  const fs::path stage = tree.work() / "stage";
  fs::create_directories(stage);
  std::ofstream(stage / "alsoft.conf") << "[general]\ndrivers=null\n";
  installed_viewer viewer(tree.bin("hokuva"), stage, {},
                          {{"ALSOFT_CONF", (stage / "alsoft.conf").string()},
                           {"XDG_DATA_HOME", (tree.prefix() / "share").string()},
                           {"XDG_DATA_DIRS", (tree.prefix() / "share").string()}});
  EXPECT_EQ(viewer.wait_exit(10s), 1);
  EXPECT_EQ(viewer.err(), "wave load failed.\n");
}

}  // namespace
