// hokuva-render: pictures and videos of a show, drawn off screen.
#include <iostream>
#include <string>
#include <vector>

#include "hokuva_media/library_log.h"
#include "catalogue.h"
#include "libutils/error.h"
#include "options.h"
#include "render.h"

#ifndef HOKUVA_VERSION
// Must stay a string literal: the version output joins it to its neighbours at compile time.
#define HOKUVA_VERSION "0.1"
#endif

// Exit status 2 means a malformed command line and 1 an option value out of range, which is
// reported without the usage text. Otherwise the status is that of the catalogue or render run, or
// 0 after --help or --version.
int main(int argc, char** argv) {
  using namespace hokuva_render;
  options_t options;
  std::string message;
  const parse_status_t status = parse_options(std::vector<std::string>(argv + 1, argv + argc), options, message);
  if (status != parse_status_t::ok) {
    libutils::report_line("hokuva-render: " + message);
    if (status == parse_status_t::value_error) return 1;
    print_usage(std::cerr);
    return 2;
  }
  if (options.help) {
    print_usage(std::cout);
    return 0;
  }
  if (options.version) {
    std::cout << "hokuva-render " HOKUVA_VERSION "\n";
    return 0;
  }
  hokuva_media::report_library_errors("hokuva-render");
  if (!options.catalogue.empty()) return run_catalogue(options);
  return run_render(options);
}
