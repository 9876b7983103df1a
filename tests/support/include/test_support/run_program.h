// Runs a built program as a user would, with its standard output and error
// captured in files of a folder of the test's.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

struct program_run_t {
  int status;  // the exit status, or -1 when the program did not exit
  std::string out, err;
};

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `dir` holds the captured streams; every test needs its own, since ctest
// runs the tests side by side.
inline program_run_t run_program(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& dir) {
  std::string command = shell_quote(program);
  for (const std::string& a : args) command += ' ' + shell_quote(a);
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  command += " >" + shell_quote(out) + " 2>" + shell_quote(err);
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

}  // namespace test_support
