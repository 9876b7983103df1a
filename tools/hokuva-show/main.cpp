// hokuva-show: the show builders and the show-file writer, for users.
#include <cstring>
#include <iostream>
#include <string>

#include "command.h"
#include "hokuva/show/built_in_shows.h"
#include "libutils/error.h"
#include "libutils/output_file.h"

namespace hokuva_show {

namespace {

// Each line of the list becomes one entry: write gives {"write", usage, help, write_command}. The
// order of the list is the order in the help.
const command_t commands[] = {
#define HOKUVA_SHOW_COMMAND(name, usage, help) {#name, usage, help, name##_command},
#include "command_list.h"
#undef HOKUVA_SHOW_COMMAND
};

// A command's help line with the built-in shows named where it lists them.
std::string help_line(const char* help) {
  // Only the first occurrence in a help line is replaced; a line without it is returned unchanged.
  static const std::string token = "{built-in shows}";
  std::string line = help;
  if (const std::size_t at = line.find(token); at != std::string::npos)
    line.replace(at, token.size(), hokuva::built_in_show_names());
  return line;
}

void printhelp(std::ostream& os) {
  os << "usage: hokuva-show COMMAND ARGUMENTS\n\ncommands:\n";
  for (const command_t& c : commands)
    os << "  " << c.name << ' ' << c.usage << "\n      " << help_line(c.help) << '\n';
  os << "  --help\n      print this help\n  --version\n      print the version\n"
        "\nSPEED and R,G,B,A apply to the simple show only (default 6.25 and 1,1,1,1).\n"
        "SHOW, FILE and IN may name a built-in show; - reads standard input, and OUT or FILE\n"
        "as - writes standard output.\n";
}

}  // namespace

// Returns the status so that a command can report and leave in one statement. Status 1 means the
// work failed, 2 that the arguments were wrong.
int fail(const std::string& what, const std::string& reason) {
  libutils::report_line("hokuva-show: " + what + ": " + reason);
  return 1;
}

// An empty or unknown command matches no entry and gets the program's general usage line; main
// passes "" for this reason.
int usage_error(const std::string& command, const std::string& what, const std::string& reason) {
  libutils::report_line("hokuva-show: " + what + ": " + reason);
  const command_t* found = nullptr;
  for (const command_t& c : commands)
    if (command == c.name) found = &c;
  if (found)
    libutils::report_line(std::string("usage: hokuva-show ") + found->name + ' ' + found->usage);
  else
    libutils::report_line("usage: hokuva-show COMMAND ARGUMENTS (see hokuva-show --help)");
  return 2;
}

}  // namespace hokuva_show

int main(int argc, char** argv) {
  using namespace hokuva_show;
  // From here on argv[1] exists, which the lines below rely on.
  if (argc < 2) return usage_error("", "usage", "no COMMAND given");
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    printhelp(std::cout);
    return 0;
  }
  if (name == "--version") {
    std::cout << "hokuva-show " << HOKUVA_VERSION << '\n';
    return 0;
  }
  // Ctrl-C leaves no half-written output behind.
  libutils::remove_outputs_on_interrupt();
  for (const command_t& c : commands) {
    // With no arguments after the name, argc is 2 and both pointers are equal, so the command gets
    // an empty list.
    if (name == c.name) return c.run(arguments_t(argv + 2, argv + argc));
  }
  return usage_error("", name, "unknown command");
}
