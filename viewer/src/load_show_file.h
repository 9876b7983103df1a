// Reading the show named on the command line, with one line on standard
// error saying why when it cannot be played.
#pragma once
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/shell_recipe.h"

namespace hokuva {

// Reads path into show, or builds the built-in show of that name. False, after one line on standard error, when the
// file cannot be opened (with the system's reason), is not a show file (with
// where reading stopped), or holds no shell.
// A show script (*.toml) is compiled instead; its errors are written at their
// places in the script, and its music, when it names one, comes back in
// music and music_start.
// With recipes given, a script's shots come back there as recipes and show
// stays empty: its stars are made as it plays.
bool load_show_file(const std::string& path, std::vector<firework_t>& show, std::string* music = nullptr,
                    float* music_start = nullptr, std::vector<shell_recipe_t>* recipes = nullptr);

// The line for a file the reader gave up on: where it stopped and why.
std::string not_a_show_message(const std::string& path, const load_report_t& report);

}  // namespace hokuva
