// hokuva-show convert IN OUT: OUT is written only when IN reads completely.
#include <string>
#include <vector>

#include "command.h"
#include "show_file.h"

namespace hokuva_show {

int convert_command(const arguments_t& args) {
  if (args.size() != 2) return usage_error("convert", "convert", "expects IN OUT");
  std::vector<hokuva::firework_t> show;
  std::string reason;
  if (!getshow(args[0], show, reason)) return fail(args[0], reason);
  if (!saveshow(args[1], show, reason)) return fail(args[1], reason);
  return 0;
}

}  // namespace hokuva_show
