#pragma once
// Reading and writing show files with a reason for the user when they fail.
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/open_show.h"

namespace hokuva_show {

// Loads path into show as saved, "-" from standard input; on failure returns
// false and sets reason in the words every program uses.
bool loadshow(const std::string& path, std::vector<hokuva::firework_t>& show, std::string& reason);
// A built-in show by name, else loadshow.
bool getshow(const std::string& name, std::vector<hokuva::firework_t>& show, std::string& reason);
// The show as every program opens it to play (open_show), or standard input's for "-".
bool openshow(const std::string& name, hokuva::opened_show_t& show, std::string& reason);
// Saves show to path, "-" to standard output.
bool saveshow(const std::string& path, const std::vector<hokuva::firework_t>& show, std::string& reason);
// A show handed over run by run (a compiled script's, shot by shot).
bool saveshow(const std::string& path, const hokuva::shell_runs_t& runs, std::string& reason);

}  // namespace hokuva_show
