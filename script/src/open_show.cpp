/*
 * Opens whatever a show name stands for: a built-in show first, then a show script, then a show
 * file on disk. Built-in and file shows fill a vector of shells, which is raised for playing and
 * then handed to a fixed show. A script is compiled instead, and its shells move into a recipe
 * player. Each way fills the same opened_show_t, whose camera and audience accessors give a
 * position only for scripts.
 */
#include "hokuva/script/open_show.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hokuva/script/recipe_player.h"
#include "hokuva/script/script_path.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/terminal_progress.h"

namespace hokuva {

std::optional<libgr::position3_t> opened_show_t::camera_eye() const {
  if (!is_script || !script.site.camera.given) return std::nullopt;
  return script.site.camera.eye;
}

std::optional<libgr::position3_t> opened_show_t::camera_target() const {
  if (!is_script || !script.site.camera.given) return std::nullopt;
  return script.site.camera.target;
}

// Reads the same field as camera_eye, but only when the script has an audience and gives no
// camera, so at most one of the two returns a position.
std::optional<libgr::position3_t> opened_show_t::audience_eye() const {
  if (!is_script || script.site.audience.empty() || script.site.camera.given) return std::nullopt;
  return script.site.camera.eye;
}

std::string unreadable_show_reason(const load_report_t& report) {
  // A file that stops being readable is no judgement on what it holds.
  if (report.outcome == load_report_t::outcome_t::cannot_read) return describe(report);
  return "is not a show file: " + describe(report);
}

std::string nothing_to_show_reason(const opened_show_t& show) {
  return show.is_script ? "holds no cues: there is nothing to show" : "holds no shells: there is nothing to show";
}

bool read_show_file(const std::string& path, std::vector<firework_t>& show, std::string& reason,
                    const load_progress_t& progress) {
  // With an error code passed in, the filesystem calls below report failure by value instead of
  // throwing.
  std::error_code ignored;
  // A folder opens but cannot be read: said before the reader tries.
  if (std::filesystem::is_directory(path, ignored)) {
    reason = "is a folder, not a show file";
    return false;
  }
  load_report_t report;
  const std::uintmax_t size = std::filesystem::file_size(path, ignored);
  // file_size gives uintmax_t(-1) when it fails; the bar then gets 0 rather than an enormous
  // total.
  const load_progress_t shown = progress ? progress : progress_bar(size == std::uintmax_t(-1) ? 0 : size);
  if (load(path.c_str(), show, report, shown)) return true;
  if (report.outcome == load_report_t::outcome_t::cannot_open) {
    reason = report.error ? std::string("cannot be read: ") + std::strerror(report.error) : "cannot be read";
    // A name that is no file may have been meant as a built-in show.
    if (report.error == ENOENT) reason += " (nor is it a built-in show: " + built_in_show_names() + ")";
    return false;
  }
  reason = unreadable_show_reason(report);
  return false;
}

bool open_show(const std::string& name, opened_show_t& show, std::string& reason, const load_progress_t& progress,
               const compile_options_t& compile) {
  // Cleared first, so a failed open never leaves parts of an earlier show behind.
  show = {};
  reason.clear();
  if (const built_in_show_t* built_in = built_in_show_unless_file(name)) {
    show.shells = std::make_unique<std::vector<firework_t>>();
    built_in->build(*show.shells);
  } else if (is_show_script(name)) {
    // The reason stays empty on this path; only the file path below writes one.
    if (!compile_script_file(name, show.script, compile)) return false;
    show.is_script = true;
    // Counted before the move below empties the vector.
    show.shots = show.script.shells.size();
    auto player = std::make_unique<recipe_player_t>(std::move(show.script.shells));
    show.script.shells.clear();
    // A borrowed pointer, taken before ownership passes to play; it is valid only as long as that
    // player lives.
    show.recipes = player.get();
    show.play = std::move(player);
    return true;
  } else {
    show.shells = std::make_unique<std::vector<firework_t>>();
    if (!read_show_file(name, *show.shells, reason, progress)) {
      show.shells.reset();
      return false;
    }
  }
  // Raising comes before the fixed show is built, so that the show is made from the raised shells.
  raise_for_playing(*show.shells);
  show.play = std::make_unique<fixed_show_t>(*show.shells);
  return true;
}

void open_shells(std::vector<firework_t> shells, opened_show_t& show) {
  show = {};
  show.shells = std::make_unique<std::vector<firework_t>>(std::move(shells));
  raise_for_playing(*show.shells);
  show.play = std::make_unique<fixed_show_t>(*show.shells);
}

}  // namespace hokuva
