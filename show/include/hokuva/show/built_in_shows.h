#pragma once
// The built-in shows by name: one table for every program that takes a show.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

struct built_in_show_t {
  const char* name;
  // Appends the show's shells (the simple show with its default speed and colour).
  void (*build)(std::vector<firework_t>&);
};

std::span<const built_in_show_t> built_in_shows();
// The built-in show of that name, or nullptr.
const built_in_show_t* find_built_in_show(std::string_view name);
// The built-in show a name on a command line means: nullptr when a file or
// folder of that name exists, which is what the name then means.
const built_in_show_t* built_in_show_unless_file(std::string_view name);
// "susuki, simple, ...", for messages and help texts.
std::string built_in_show_names();

}  // namespace hokuva
