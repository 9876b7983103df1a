/*
 * Maps the name of a built-in show to the function that builds it, through one constant table
 * searched from the top.
 */
#include "built_ins.h"

#include "hokuva/sample.h"
#include "libgr/constants.h"

namespace hokuva_show {

namespace {

// The table's function type takes just the show, so speed and colour are bound here.
void makesimpledefault(std::vector<hokuva::firework_t>& show) { hokuva::makesimple(show, 6.25f, libgr::white); }

const built_in_t built_ins[] = {
    {"susuki", hokuva::makesusuki}, {"simple", makesimpledefault},
    {"blink", hokuva::makeblink},   {"single", hokuva::makesingle},
    {"random", hokuva::makerandom}, {"miniexhibition", hokuva::makeminiexhibition},
};

}  // namespace

const built_in_t* find_built_in(const std::string& name) {
  for (const built_in_t& b : built_ins)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace hokuva_show
