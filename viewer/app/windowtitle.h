// The window's title: the program, the look on screen and the show playing.
#pragma once
#include <string>

#include "hokuva/look.h"

namespace hokuva {

// "hokuva - night look - show.txt"; the built-in show when showfile is null.
std::string window_title(look_kind_t look, const char* showfile);

}  // namespace hokuva
