#pragma once
// Reading and writing show files with a reason for the user when they fail.
#include <string>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva_show {

// Loads path into show; on failure returns false and sets reason.
bool loadshow(const std::string& path, std::vector<hokuva::firework_t>& show, std::string& reason);
bool saveshow(const std::string& path, const std::vector<hokuva::firework_t>& show, std::string& reason);

}  // namespace hokuva_show
