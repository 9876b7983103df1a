// The build installed as a user installs it: `cmake --install` into a
// temporary prefix of the test's own, removed again at the end.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace install_test {

namespace fs = std::filesystem;

// A new empty folder under the system's temporary folder, removed with the object.
class temp_folder {
 public:
  temp_folder();
  ~temp_folder();
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

class installed_tree {
 public:
  installed_tree();
  bool ok() const { return m_install.status == 0; }
  const std::string& log() const { return m_install.out; }
  const fs::path& prefix() const { return m_prefix; }
  fs::path bin(const std::string& program) const { return m_prefix / "bin" / program; }
  // A folder of the test's beside the prefix, for its own files.
  const fs::path& work() const { return m_work; }

 private:
  temp_folder m_root;
  fs::path m_prefix, m_work;
  test_support::program_run_t m_install;
};

// Whether the build made the render tool, whose files are then installed too.
bool render_tool_built();

// The files an installation holds, relative to its prefix.
std::vector<std::string> installed_files();

}  // namespace install_test
