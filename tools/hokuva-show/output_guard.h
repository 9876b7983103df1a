#pragma once
// A command's output must not be one of the files it reads: `compile S -o S`
// would replace the script with the show made from it.
#include <string>

#include "hokuva/script/script.h"

namespace hokuva_show {

// Which input out is (same device and inode): "the script", "the script's
// music", "the script's .beats file", "an effect file the script includes",
// "a product list the script reads";
// empty when none.
std::string input_named_by(const std::string& out, const hokuva::compiled_script_t& script);

// The line for it: "OUT: is the script itself ..." with status 1; 0 when out is no input.
int refuse_output_over_input(const std::string& out, const hokuva::compiled_script_t& script);

}  // namespace hokuva_show
