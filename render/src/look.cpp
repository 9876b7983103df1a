#include "hokuva/render/look.h"

#include "look_registry.h"

namespace hokuva {

look_t::~look_t() = default;

bool parse_look(std::string_view name, look_kind_t& out) {
  for (const look_entry_t& entry : look_registry()) {
    if (name == entry.name) {
      out = entry.kind;
      return true;
    }
  }
  return false;
}

const char* look_name(look_kind_t kind) {
  for (const look_entry_t& entry : look_registry())
    if (entry.kind == kind) return entry.name;
  return "classic";
}

look_kind_t next_look(look_kind_t kind) {
  const std::span<const look_entry_t> looks = look_registry();
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i].kind == kind) return looks[(i + 1) % looks.size()].kind;
  return looks.front().kind;
}

std::unique_ptr<look_t> make_look(look_kind_t kind) {
  for (const look_entry_t& entry : look_registry())
    if (entry.kind == kind) return entry.make();
  return nullptr;
}

}  // namespace hokuva
