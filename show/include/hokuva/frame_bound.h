#pragma once
// The most points any frame of a show can draw, from the lifetimes of its
// rising shells and star layers: an upper bound for every show time, equal
// to the true peak for the shows the builders make.
#include <cstddef>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva {

// Computed once per show, before it plays (launch points play no part).
std::size_t frame_bound(const std::vector<firework_t>& show);

}  // namespace hokuva
