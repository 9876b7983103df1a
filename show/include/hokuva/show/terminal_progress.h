#pragma once
// A progress bar on standard error while a big show file loads, drawn only
// when standard error is a terminal.
#include <cstdint>

#include "hokuva/show/loadsave.h"

namespace hokuva {

// Files above this many bytes show their progress.
inline constexpr std::uint64_t progress_threshold = 50u << 20;

// The progress callback for a file of that size, empty when no bar is due.
load_progress_t progress_bar(std::uint64_t size);

}  // namespace hokuva
