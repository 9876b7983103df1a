#pragma once
// One way for every program to open the show its command line names: a
// built-in show's name, a show file or a show script, made ready to play,
// with what came with it (site, camera, music, timecode) and one wording
// for each reason it cannot be played.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hokuva/script/script.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/playable_show.h"
#include "libgr/types.h"

namespace hokuva {

class recipe_player_t;

struct opened_show_t {
  // A show file's or built-in show's shells, launch points raised; null for
  // a script, which plays through its recipes.
  std::unique_ptr<std::vector<firework_t>> shells;
  // The show as it plays: a fixed_show_t over shells, or a recipe_player_t
  // (also given as recipes, for a script).
  std::unique_ptr<playable_show_t> play;
  const recipe_player_t* recipes = nullptr;
  // The compiled script, its recipes handed to play; empty but for its
  // defaults when the show is no script.
  bool is_script = false;
  compiled_script_t script;
  std::size_t shots = 0;  // a script's

  bool empty() const { return is_script ? shots == 0 : !shells || shells->empty(); }
  // The view the script gives, in ground coordinates, when it gives one.
  std::optional<libgr::position3_t> camera_eye() const;
  std::optional<libgr::position3_t> camera_target() const;
  // Where the script's audience watches from (its middle at eye height), in
  // ground coordinates: none without an audience or with a camera given.
  std::optional<libgr::position3_t> audience_eye() const;
};

// Opens name: a built-in show's name (unless a file or folder of that name
// exists), a show script (*.toml) compiled with `compile`, or a show file,
// read with progress told to `progress` (the terminal's bar when empty).
// False when it cannot be played, with reason the words that follow
// "NAME: "; a script's errors have then been written at their places in it
// (or handed to compile.diagnostics) and reason is empty.
bool open_show(const std::string& name, opened_show_t& show, std::string& reason,
               const load_progress_t& progress = {}, const compile_options_t& compile = {});
// Plays shells already read (standard input's, the default show's), launch
// points raised here.
void open_shells(std::vector<firework_t> shells, opened_show_t& show);

// A show file read as it is (launch points as saved), with the same words
// when it cannot be: for the tools that write what they read.
bool read_show_file(const std::string& path, std::vector<firework_t>& show, std::string& reason,
                    const load_progress_t& progress = {});
// The words for a show file the reader gave up on.
std::string unreadable_show_reason(const load_report_t& report);
// The words for a show that opened with nothing in it, for the programs
// that have nothing to draw then.
std::string nothing_to_show_reason(const opened_show_t& show);

}  // namespace hokuva
