// The viewer's side of opening a show: the shared opener, and one line on
// standard error when the show cannot be played.
#pragma once
#include <string>

#include "hokuva/script/open_show.h"

namespace hokuva {

// Opens the show named on the command line (open_show); false, after one
// line "hokuva: NAME: why" (a script's errors at their places instead), when
// it cannot be played or holds nothing to play.
bool open_show_or_say(const std::string& name, opened_show_t& show, const load_progress_t& progress = {});
// The line for a show the viewer cannot play.
void say_show_problem(const std::string& name, const std::string& reason);

}  // namespace hokuva
