#pragma once
// Suggestions for a misspelt name.
#include <string>
#include <string_view>
#include <vector>

namespace hokuva {

// The known name closest to `name` by edit distance, when it is close
// enough to be a likely misspelling; empty otherwise.
std::string nearest_name(std::string_view name, const std::vector<std::string>& known);

// " (did you mean 'x'?)" or, without a close name, " (known: a, b, c)";
// empty when nothing is known.
std::string suggestion(std::string_view name, const std::vector<std::string>& known);

}  // namespace hokuva
