#pragma once
// The built-in shows by name, for every command that takes a show.
#include <string>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva_show {

struct built_in_t {
  const char* name;
  void (*build)(std::vector<hokuva::firework_t>&);
};

// The built-in show of that name (simple with its default speed and
// colour), or nullptr.
const built_in_t* find_built_in(const std::string& name);

}  // namespace hokuva_show
