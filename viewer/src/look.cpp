/*
 * Converts a look between its kind, its name and its object, and finds the ground level of a show.
 */
#include "hokuva/look.h"

#include <algorithm>

#include "hokuva/classic_look.h"
#include "hokuva/night_look.h"

namespace hokuva {

look_t::~look_t() = default;

// Compares with look_name, so the spelling lives in one place; out is untouched when no name fits.
bool parse_look(std::string_view name, look_kind_t& out) {
  for (const look_kind_t kind : {look_kind_t::classic, look_kind_t::night}) {
    if (name == look_name(kind)) {
      out = kind;
      return true;
    }
  }
  return false;
}

const char* look_name(look_kind_t kind) { return kind == look_kind_t::night ? "night" : "classic"; }

look_kind_t next_look(look_kind_t kind) {
  return kind == look_kind_t::classic ? look_kind_t::night : look_kind_t::classic;
}

// The lowest z among the shells' positions: 5, 2 and 9 give 2.
float ground_height(const std::vector<firework_t>& show) {
  if (show.empty()) return 1000.0f;
  float lowest = show.front().position.z;
  for (const firework_t& f : show) lowest = std::min(lowest, f.position.z);
  return lowest;
}

std::unique_ptr<look_t> make_look(look_kind_t kind) {
  switch (kind) {
    case look_kind_t::classic:
      return std::make_unique<classic_look_t>();
    case look_kind_t::night:
      return std::make_unique<night_look_t>();
  }
  // Reached only by a value outside the cases above.
  return nullptr;
}

}  // namespace hokuva
