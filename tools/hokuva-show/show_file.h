#pragma once
// Reading and writing show files with a reason for the user when they fail.
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"

namespace hokuva_show {

// Loads path into show, "-" from standard input; on failure returns false
// and sets reason, which says at which line reading stopped.
bool loadshow(const std::string& path, std::vector<hokuva::firework_t>& show, std::string& reason);
// A built-in show by name, else loadshow.
bool getshow(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason);
// Saves show to path, "-" to standard output.
bool saveshow(const std::string& path, const std::vector<hokuva::firework_t>& show, std::string& reason);
// A show handed over run by run (a compiled script's, shot by shot).
bool saveshow(const std::string& path, const hokuva::shell_runs_t& runs, std::string& reason);

}  // namespace hokuva_show
