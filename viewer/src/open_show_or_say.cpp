/*
 * Turns a failed or empty open into a false result, with a line on standard error when there is a
 * reason to give.
 */
#include "open_show_or_say.h"

#include "libutils/error.h"

namespace hokuva {

void say_show_problem(const std::string& name, const std::string& reason) {
  libutils::report_line("hokuva: " + name + ": " + reason);
}

bool open_show_or_say(const std::string& name, opened_show_t& show, const load_progress_t& progress) {
  std::string reason;
  if (!open_show(name, show, reason, progress)) {
    // An empty reason means there is nothing to add here.
    if (!reason.empty()) say_show_problem(name, reason);
    return false;
  }
  if (show.empty()) {
    say_show_problem(name, nothing_to_show_reason(show));
    return false;
  }
  return true;
}

}  // namespace hokuva
