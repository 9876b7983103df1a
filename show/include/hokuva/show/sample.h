#pragma once
// Shows built in code: the default show and the other shell builders.
#include <vector>

#include "hokuva/show/firework.h"
#include "libgr/types.h"

namespace hokuva {

// The star direction for an azimuth and an elevation in degrees:
// (cos a cos e, sin a cos e, sin e) in single precision.
libgr::direction3_t griddirection(float azimuth, float elevation);
// The 176 directions of the elevation-azimuth grid, in emission order.
std::vector<libgr::direction3_t> makegrid();

// The pseudo-random integers of makerandom, 0 to 32767. The sequence starts
// afresh with every process; showseed restarts it from a given seed.
int showrand();
void showseed(unsigned seed);

// One shell each, appended after what the show holds.
void makesusuki(std::vector<firework_t>& show);
void makesimple(std::vector<firework_t>& show, float speed, const libgr::color3a_t& color);
void makeblink(std::vector<firework_t>& show);
void makesingle(std::vector<firework_t>& show);
// Composites: they append shells, then adjust the shells at positions 0 to
// 22 (0 to 4) counted from the start of the list.
void makerandom(std::vector<firework_t>& show);
void makeminiexhibition(std::vector<firework_t>& show);

}  // namespace hokuva
