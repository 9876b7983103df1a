/*
 * Runs a real `cmake --install` of the build tree into a fresh temporary folder and lists the
 * files that must then be there. The temp_folder owns the root, and the prefix and the work folder
 * both lie under it, so one destructor removes them together. A failing install is kept as a
 * status and a log, so a test has to ask ok() before it looks into the prefix.
 */
#include "installed_tree.h"

#include <stdlib.h>

#include <stdexcept>

namespace install_test {

temp_folder::temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "hokuva-install-XXXXXX").string();
  // mkdtemp writes the real name over the six X's in place, so the pattern must be a writable
  // buffer and holds the path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

temp_folder::~temp_folder() {
  // The error_code overload keeps remove_all from throwing out of the destructor, which would end
  // the program.
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

installed_tree::installed_tree() : m_prefix(m_root.path() / "prefix"), m_work(m_root.path() / "work") {
  fs::create_directories(m_work);
  m_install = test_support::run_program(HOKUVA_CMAKE_COMMAND,
                                        {"--install", HOKUVA_BUILD_DIR, "--prefix", m_prefix.string()}, m_work);
  m_install.out += m_install.err;
}

bool render_tool_built() { return fs::exists(fs::path(HOKUVA_BIN_DIR) / "hokuva-render"); }

std::vector<std::string> installed_files() {
  std::vector<std::string> files = {
      "bin/hokuva",
      "bin/hokuva-show",
      "share/hokuva/reverb.wav",
      "share/man/man6/hokuva.6.gz",
      "share/man/man1/hokuva-show.1.gz",
      "share/man/man5/hokuva-script.5.gz",
      "share/applications/org.hokuva.hokuva.desktop",
      "share/metainfo/org.hokuva.hokuva.metainfo.xml",
      "share/bash-completion/completions/hokuva",
      "share/bash-completion/completions/hokuva-show",
      "share/doc/hokuva/copyright",
      "lib/hokuva/hokuva_qm.so",
  };
  for (const char* size : {"16", "24", "32", "48", "64", "128", "256"})
    files.push_back(std::string("share/icons/hicolor/") + size + "x" + size + "/apps/hokuva.png");
  if (render_tool_built()) {
    files.push_back("bin/hokuva-render");
    files.push_back("share/man/man1/hokuva-render.1.gz");
    files.push_back("share/bash-completion/completions/hokuva-render");
  }
  return files;
}

}  // namespace install_test
