#pragma once
// Where a program's data file is looked for, first to last (never the
// working folder, which is no data folder): the folder of the running program, the data folder of the tree the
// program sits in (PREFIX/share/APP for PREFIX/bin), the user's data folder, each
// system data folder (the XDG base-directory rules), then the data folder
// of the prefix the program was built to be installed in.
#include <string>
#include <vector>

namespace libutils {

struct data_places_t {
  std::string program_dir;    // folder of the running program; empty when unknown
  std::string xdg_data_home;  // $XDG_DATA_HOME; empty when unset
  std::string home;           // $HOME; empty when unset
  std::string xdg_data_dirs;  // $XDG_DATA_DIRS; empty when unset
  std::string installed_dir;  // e.g. "/usr/local/share/hokuva"; empty for none
};

// Every path at which name is looked for, in order, for the program app
// ("hokuva" looks in "$XDG_DATA_HOME/hokuva"). An empty, unset or relative
// $XDG_DATA_HOME stands for "$HOME/.local/share", an empty or unset
// $XDG_DATA_DIRS for "/usr/local/share:/usr/share", whose relative entries
// are skipped: the XDG rules call relative folders invalid. An absolute
// name is the only candidate of itself.
std::vector<std::string> data_file_candidates(const std::string& name, const std::string& app,
                                              const data_places_t& places);

// The places of this process: its /proc/self/exe and its environment.
data_places_t current_data_places(const std::string& installed_dir);

// The first candidate that is a regular file; empty when none is.
std::string find_existing_data_file(const std::string& name, const std::string& app,
                                    const std::string& installed_dir);

// The first candidate that is a regular file; name itself when none is, so
// that opening it fails as it always did.
std::string find_data_file(const std::string& name, const std::string& app, const std::string& installed_dir);

}  // namespace libutils
