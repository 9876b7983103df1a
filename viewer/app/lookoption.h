// The look chosen on the command line: "--look NAME" before the show file.
#pragma once
#include "hokuva/look.h"

namespace hokuva {

struct look_option_t {
  look_kind_t look = look_kind_t::classic;
  int showarg = 1;  // index of the show file argument, if there is one
  bool ok = true;   // false: the option names no look (or none at all)
};

look_option_t read_look_option(int argc, char** argv);

}  // namespace hokuva
