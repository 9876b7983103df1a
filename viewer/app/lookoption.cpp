/*
 * Reads a leading "--look NAME" and works out at which index the show file argument then stands.
 */
#include "lookoption.h"

#include <string_view>

namespace hokuva {

look_option_t read_look_option(int argc, char** argv) {
  look_option_t option;
  if (argc < 2 || std::string_view(argv[1]) != "--look") return option;
  option.showarg = 3;
  // Without a NAME, argc is 2 and ok becomes false.
  option.ok = argc >= 3 && parse_look(argv[2], option.look);
  return option;
}

}  // namespace hokuva
