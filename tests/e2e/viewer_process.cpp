/*
 * Runs the viewer as a child process in a temporary folder, with a prepared environment and with
 * its output and error streams caught in pipes. The constructor launches it and repeats that after
 * one known start-up failure. From then on wait_exit polls for the end and stores the status,
 * while drain moves what the pipes hold into two growing strings that out and err return. The
 * destructor kills a program not yet reaped before it removes the folder.
 */
#include "viewer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "test_support/openal_env.h"

namespace e2e {

namespace fs = std::filesystem;

// mkdtemp overwrites the X's in place, so the pattern has to be a writable string and afterwards
// is the folder's name.
std::string make_temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "hokuva-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The command's exit status is dropped and its error stream is not caught; a caller that wants the
// errors adds 2>&1.
std::string shell(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

viewer_process::viewer_process(const run_options& options) : m_folder(make_temp_folder()) {
  // A busy X server now and then resets a new connection, and the viewer
  // then ends at once with "glfwInit() failed.": start it again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    launch(options);
    const std::optional<int> early = wait_exit(std::chrono::milliseconds(1000));
    // Still running after a second counts as started. An end for another reason is kept too, with
    // its status and text, for the test to examine.
    if (!early || *early != 1 || m_errtext != "glfwInit() failed.\n") return;
    // A status left from this attempt would make wait_exit report the next process as ended at
    // once.
    close(m_out);
    close(m_err);
    m_status.reset();
    m_outtext.clear();
    m_errtext.clear();
  }
}

void viewer_process::launch(const run_options& options) {
  // A repeated launch finds the folder already filled, and copy_file fails on an existing target.
  if (options.with_sound_file && !fs::exists(fs::path(m_folder) / "reverb.wav"))
    fs::copy_file(fs::path(HOKUVA_BIN_DIR) / "reverb.wav", fs::path(m_folder) / "reverb.wav");
  const std::string conf_path = (fs::path(m_folder) / "alsoft.conf").string();
  const std::string capture =
      options.audio_capture.empty() ? std::string() : (fs::path(m_folder) / options.audio_capture).string();
  if (!test_support::write_openal_conf(conf_path, capture, options.audio_general))
    throw std::runtime_error("cannot write " + conf_path);
  // The program sees its own backend and none of the caller's OpenAL settings.
  std::vector<std::string> env_text = test_support::environment_with_openal_conf(conf_path);
  // The user's and the system's data folders stay out of the test.
  std::erase_if(env_text, [](const std::string& e) {
    return e.rfind("XDG_DATA_HOME=", 0) == 0 || e.rfind("XDG_DATA_DIRS=", 0) == 0;
  });
  // Merely unset, these variables would fall back to the standard's default folders, so they name
  // folders that launch does not create.
  env_text.push_back("XDG_DATA_HOME=" + m_folder + "/no-data-home");
  env_text.push_back("XDG_DATA_DIRS=" + m_folder + "/no-data-dirs");
  // The pointers lead into env_text, which must stay unchanged until execve; the list ends with a
  // null pointer.
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  // Without the sound file the program runs as a copy in the folder, so that
  // the copy beside the built program is not found either.
  std::string program = (fs::path(HOKUVA_BIN_DIR) / "hokuva").string();
  if (!options.with_sound_file) {
    const fs::path copy = fs::path(m_folder) / "hokuva";
    if (!fs::exists(copy)) fs::copy_file(program, copy);
    program = copy.string();
  }
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  m_pid = fork();
  if (m_pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    // The folder becomes the working directory, so relative names such as a show file's are looked
    // up there. _exit skips the exit handlers and stream buffers copied from the test process.
    if (chdir(m_folder.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), env.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  m_out = out[0];
  m_err = err[0];
  // Without this, drain would block on an empty pipe while the program runs.
  fcntl(m_out, F_SETFL, O_NONBLOCK);
  fcntl(m_err, F_SETFL, O_NONBLOCK);
}

viewer_process::~viewer_process() {
  // Once reaped, the pid may belong to another process, so it is signalled only while no status is
  // stored.
  if (!m_status && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_out >= 0) close(m_out);
  if (m_err >= 0) close(m_err);
  std::error_code ignored;
  fs::remove_all(m_folder, ignored);
}

void viewer_process::drain() {
  char buffer[4096];
  for (auto [fd, text] : {std::pair{m_out, &m_outtext}, std::pair{m_err, &m_errtext}}) {
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
  }
}

std::string viewer_process::out() {
  drain();
  return m_outtext;
}

std::string viewer_process::err() {
  drain();
  return m_errtext;
}

std::optional<int> viewer_process::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!m_status) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // A program ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, becomes
      // 137.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Emptying the pipes during the wait matters: a program blocked on a full pipe would never
    // exit.
    drain();
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  drain();
  return m_status;
}

}  // namespace e2e
