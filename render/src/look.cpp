/*
 * Looks up, lists and creates looks by name, with the registry's table as the single source. Names
 * are matched exactly, and an unknown one gives false, a null pointer or, in next_look, the
 * default look.
 */
#include "hokuva/render/look.h"

#include "look_registry.h"

namespace hokuva {

look_t::~look_t() = default;

namespace {

const look_entry_t* find_look(std::string_view name) {
  for (const look_entry_t& entry : look_registry())
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace

std::vector<std::string_view> look_names() {
  std::vector<std::string_view> names;
  for (const look_entry_t& entry : look_registry()) names.push_back(entry.name);
  return names;
}

bool parse_look(std::string_view name, std::string& out) {
  if (!find_look(name)) return false;
  // Reached only for a known name, so out keeps its old value on failure.
  out = name;
  return true;
}

const char* default_look() { return look_registry().front().name; }

const char* next_look(std::string_view name) {
  const std::span<const look_entry_t> looks = look_registry();
  // The remainder wraps the last look round to the first: of two looks, index 1 gives (1 + 1) % 2
  // = 0.
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (name == looks[i].name) return looks[(i + 1) % looks.size()].name;
  return default_look();
}

bool look_is_drawing_bound(std::string_view name) {
  const look_entry_t* entry = find_look(name);
  return entry && entry->drawing_bound;
}

std::unique_ptr<look_t> make_look(std::string_view name) {
  const look_entry_t* entry = find_look(name);
  if (!entry) return nullptr;
  std::unique_ptr<look_t> look = entry->make();
  look->m_name = entry->name;
  return look;
}

}  // namespace hokuva
