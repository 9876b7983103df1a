// Runs a shell command and returns its exit status and combined output.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct command_result {
  int status = -1;
  std::string output;
};

inline command_result run_command(const std::string& command) {
  command_result result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}
