#pragma once
// Options written in a cue or an effect file, checked against an effect;
// and effect files, which define new named effects from existing ones.
#include <string>
#include <utility>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "script_document.h"

namespace hokuva {

struct option_values_t {
  std::vector<std::pair<std::string, placed_t<double>>> numbers;
  std::vector<std::pair<std::string, placed_t<std::string>>> words;
  std::optional<placed_t<std::vector<std::string>>> colours;
};

struct checked_options_t {
  effect_options_t options;
  std::vector<std::pair<std::string, double>> extra;  // the effect's own numbers
  const effect_def_t* shot_effect = nullptr;          // a cake's tubes
};

// Checks every value against `effect`: its range, whether it applies, the
// names it takes. Errors go to `d`; false when there was one.
bool check_options(const option_values_t& values, const effect_def_t& effect,
                   const effect_set_t& effects, diagnostics_t& d, checked_options_t& out);

// Reads the effect file at `path` (relative ones against `script`'s
// folder) into `effects`. Its errors, at its own lines, go to `d`.
bool read_effect_file(const std::string& path, const std::string& script, const place_t& where,
                      effect_set_t& effects, diagnostics_t& d);
// The file read for an include of `path` in `script`.
std::string effect_file_path(const std::string& path, const std::string& script);

}  // namespace hokuva
