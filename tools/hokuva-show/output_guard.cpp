/*
 * Compares an output path with the files a compiled script was made from and turns a match into an
 * error line and status. The script has to be compiled first, since the paths come from the
 * result, and the check has to run before the output is opened.
 */
#include "output_guard.h"

#include "command.h"
#include "hokuva/music/beat_cache.h"
#include "hokuva/script/product_list.h"
#include "libutils/output_file.h"

namespace hokuva_show {

// The first match decides the wording.
std::string input_named_by(const std::string& out, const hokuva::compiled_script_t& script) {
  if (libutils::same_file(out, script.source)) return "the script";
  if (libutils::same_file(out, script.music)) return "the script's music";
  if (libutils::same_file(out, hokuva::beats_path_for(script.source))) return "the script's .beats file";
  for (const std::string& file : script.included)
    if (libutils::same_file(out, file)) return "an effect file the script includes";
  for (const std::string& file : hokuva::product_list_paths(script.source))
    if (libutils::same_file(out, file)) return "a product list the script reads";
  return {};
}

int refuse_output_over_input(const std::string& out, const hokuva::compiled_script_t& script) {
  const std::string input = input_named_by(out, script);
  // Zero lets callers go on.
  if (input.empty()) return 0;
  return fail(out, "is " + input + ", which this command reads: give the output another name");
}

}  // namespace hokuva_show
