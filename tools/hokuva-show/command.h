#pragma once
// The subcommands of hokuva-show. Each takes the arguments after its name
// and returns the exit status.
#include <string>
#include <vector>

namespace hokuva_show {

using arguments_t = std::vector<std::string>;
using command_fn = int (*)(const arguments_t&);

struct command_t {
  const char* name;
  const char* usage;  // the arguments after the name
  const char* help;   // one line
  command_fn run;
};

#define HOKUVA_SHOW_COMMAND(name, usage, help) int name##_command(const arguments_t&);
#include "command_list.h"
#undef HOKUVA_SHOW_COMMAND

// check for a show script: compiled, its diagnostics listed; the exit status.
int check_script(const std::string& path);

// Writes "hokuva-show: WHAT: REASON" on standard error and returns 1.
int fail(const std::string& what, const std::string& reason);

// For arguments the command cannot take: the same line, then the usage of
// the command (or of the program, for an unknown command), and returns 2.
int usage_error(const std::string& command, const std::string& what, const std::string& reason);

}  // namespace hokuva_show
