// Output that appears only when it is complete: each file is written under
// a temporary name beside it and renamed at the end; a failure or Ctrl-C
// removes it instead.
#pragma once
#include <string>

namespace hokuva_render {

// Checks that a file can be created beside `path`, by creating and removing
// a probe (with O_EXCL, never through a link); on failure sets the reason.
bool can_write_beside(const std::string& path, std::string& reason);

// Renames `temp` to `path`; on failure removes `temp` and sets the reason.
bool commit_file(const std::string& temp, const std::string& path, std::string& reason);

// The name a file at `path` is written under: the end of its chain of
// symbolic links, so that writing a link writes the file it points to (and
// the temporary file sits beside that file).
std::string written_path(const std::string& path);

// A new temporary folder beside `path`, of a name that did not exist; empty
// with the reason on failure.
std::string make_temp_folder_beside(const std::string& path, std::string& reason);
// Removes a folder and everything in it, quietly.
void remove_folder(const std::string& folder);

// SIGINT and SIGTERM set a flag instead of ending the process at once, so
// the render can stop and clean up.
void catch_interrupts();
bool interrupted();
// Becomes readable once an interrupt has arrived, whichever thread took it:
// a wait on a pipe polls it too, so that it ends at once.
int interrupt_fd();

}  // namespace hokuva_render
