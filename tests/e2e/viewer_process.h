// The real viewer program run as a user runs it: in a folder of its own
// holding "reverb.wav", with OpenAL Soft on a null or wave-file backend.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct run_options {
  std::vector<std::string> args;   // after the program name
  bool with_sound_file = true;     // copy "reverb.wav" into the folder; else no "reverb.wav" anywhere
  std::string audio_capture;       // if set: wave backend writing this file in the folder
  std::string audio_general;       // more lines for OpenAL Soft's [general] section
};

class viewer_process {
 public:
  explicit viewer_process(const run_options& options = {});
  ~viewer_process();  // kills the program if it still runs
  viewer_process(const viewer_process&) = delete;
  viewer_process& operator=(const viewer_process&) = delete;

  const std::string& folder() const { return m_folder; }
  pid_t pid() const { return m_pid; }

  // The exit status once the program ended within the time, else none.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  // Everything written to standard output / error so far.
  std::string out();
  std::string err();

 private:
  void launch(const run_options& options);
  void drain();
  std::string m_folder;
  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
  std::string m_outtext;
  std::string m_errtext;
  std::optional<int> m_status;
};

// A new empty folder under the system's temporary folder.
std::string make_temp_folder();

// Runs a shell command; its standard output, trimmed of the final newline.
std::string shell(const std::string& command);

}  // namespace e2e
