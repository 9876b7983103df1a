// The literal evaluation, formula for formula as the show's timing rules
// state them: the reference the fast evaluation must match bit for bit.
// For tests, benchmarks and fuzz targets only.
#pragma once
#include <cstddef>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show/firework.h"

namespace hokuva {

step_result_t evaluate_literal(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out);

// Whether an empty frame at show time t restarts the show: only when t is
// negative or no shell launches at or after t, so gaps and late first
// launches play on (a frame landing exactly on a launch time keeps it).
bool should_restart(const std::vector<firework_t>& show, float t, std::size_t points);

}  // namespace hokuva
