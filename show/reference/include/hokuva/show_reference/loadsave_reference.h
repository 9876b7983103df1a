#pragma once
// The show-file reader and writer written line by line over standard
// streams, kept as the reference for the fast ones of loadsave.h: the same
// show from every file, the same bytes from every show.
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

bool save_reference(const char* path, const std::vector<firework_t>& show);
bool load_reference(const char* path, std::vector<firework_t>& show);

}  // namespace hokuva
