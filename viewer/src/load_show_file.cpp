/*
 * Turns a path into shells to play, taking it as a built-in show's name, then as a show script,
 * then as a saved show file. The first kind that fits decides: a failure there returns false and
 * the next is not tried.
 */
#include "load_show_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_path.h"
#include "hokuva/show/terminal_progress.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

bool fail(const std::string& message) {
  libutils::report_line("hokuva: " + message);
  return false;
}

}  // namespace

std::string not_a_show_message(const std::string& path, const load_report_t& report) {
  return "'" + path + "' is not a show file: " + describe(report);
}

bool load_show_file(const std::string& path, std::vector<firework_t>& show, std::string* music,
                    float* music_start, std::vector<shell_recipe_t>* recipes) {
  // A built-in show's name means that show, as it does for the tools.
  if (const built_in_show_t* built_in = built_in_show_unless_file(path)) {
    built_in->build(show);
    return true;
  }
  std::error_code ignored;
  if (is_show_script(path)) {
    compiled_script_t script;
    if (!compile_script_file(path, script)) return false;
    if (script.shells.empty()) return fail("'" + path + "' holds no cues: there is nothing to show");
    // With recipes given, the shells are moved there and show stays as it was; without, the script
    // is made into fireworks here.
    if (recipes)
      *recipes = std::move(script.shells);
    else
      show = make_show(script);
    if (music) *music = script.music;
    if (music_start) *music_start = static_cast<float>(script.music_start);
    return true;
  }
  // Checked before the open below, since on some platforms a stream opens a directory without
  // complaint.
  if (std::filesystem::is_directory(path, ignored))
    return fail("cannot open show file '" + path + "': " + std::strerror(EISDIR));
  // Cleared so that an older error is not reported as this one's; when the failed open sets none,
  // ENOENT stands in.
  errno = 0;
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    const int error = errno ? errno : ENOENT;
    return fail("cannot open show file '" + path + "': " + std::strerror(error));
  }
  load_report_t report;
  if (!load(path.c_str(), show, report, progress_bar(std::filesystem::file_size(path, ignored))))
    return fail(not_a_show_message(path, report));
  if (show.empty()) return fail("'" + path + "' holds no shells: there is nothing to show");
  return true;
}

}  // namespace hokuva
