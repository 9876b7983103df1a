// The window's title: the program, the show playing and the look on screen.
#pragma once
#include <optional>
#include <string>

#include "hokuva/render/look.h"

namespace hokuva {

// "hokuva - show.txt - night look"; the built-in show without a show file.
std::string window_title(std::string_view look, const std::optional<std::string>& showfile);

}  // namespace hokuva
