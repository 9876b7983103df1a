/*
 * Makes sure the loader's global names stay inside the programs that link it. The expected names
 * come from a list file, and the names a program defines or exports come from running nm on it.
 * The intersection of the two must be empty for the viewer and for this test binary. A last check
 * asks the dynamic linker directly which glTexImage3D a shared library would get.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gl_extloader.h"
#include "run_command.h"

namespace {

std::set<std::string> loader_globals() {
  std::set<std::string> names;
  std::ifstream in(GLLOADER_SYMBOLS);
  for (std::string line; std::getline(in, line);) names.insert(line);
  return names;
}

// Symbol names of a program as nm lists them, without version suffixes.
std::set<std::string> symbols_of(const std::string& program, const std::string& options) {
  command_result run = run_command("nm " + options + " '" + program + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  std::set<std::string> names;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(line.find_last_of(' ') + 1);
    names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

std::vector<std::string> exported_loader_globals(const std::string& program) {
  // The -D option reads the dynamic symbol table, the names other libraries can bind to, and
  // --defined-only leaves out the names the program merely imports.
  std::set<std::string> exported = symbols_of(program, "-D --defined-only");
  std::vector<std::string> leaked;
  for (const std::string& name : loader_globals()) {
    if (exported.count(name)) leaked.push_back(name);
  }
  return leaked;
}

TEST(SymbolHygiene, TheListCoversEveryGlobalOfTheLoader) {
  std::set<std::string> names = loader_globals();
  // The sum is 3988. The 655 equals the number of rows in extension_rows.txt, so a new row changes
  // this expectation too.
  EXPECT_EQ(names.size(), 2672u + 2 * 655u + 6u);
  for (const char* name : {"glTexImage3D", "glCreateShader", "wglGetExtensionsStringARB", "is_GL_ARB_sync_supported",
                           "init_GL_VERSION_3_0", "is_gl_extloader_inited", "gl_extloader_init"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

TEST(SymbolHygiene, TheViewerProgramExportsNoneOfTheLoadersGlobals) {
  const std::string program = std::string(HOKUVA_BIN_DIR) + "/hokuva";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  // the program carries the loader (it loads at window start), so the check bites
  std::set<std::string> defined = symbols_of(program, "--defined-only");
  // Without the loader in the program, the export check below would find nothing and pass for the
  // wrong reason.
  EXPECT_TRUE(defined.count("gl_extloader_init") && defined.count("glCreateShader"));
  EXPECT_EQ(exported_loader_globals(program), std::vector<std::string>{});
}

// This binary links the loader and libGLU, which imports glTexImage3D.
TEST(SymbolHygiene, ATestProgramWithGluKeepsThePointersToItself) {
  // A real call makes this binary depend on libGLU, so the library is already loaded when the
  // lookup below asks for it.
  ASSERT_NE(gluErrorString(GL_OUT_OF_MEMORY), nullptr);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_TRUE(symbols_of(self, "--defined-only").count("glTexImage3D"));
  EXPECT_EQ(exported_loader_globals(self), std::vector<std::string>{});

  // RTLD_NOLOAD returns a handle only if the library is already in the process, so null would mean
  // that libGLU is not really in play. The handle counts as a reference, which dlclose gives back.
  void* glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(glu, nullptr);
  // The default search looks through the global scope, where an import of libGLU is resolved as
  // well. It must find the GL library's function and not this program's variable of the same name,
  // since a call that landed on the variable would execute the bytes of a pointer.
  void* bound = dlsym(RTLD_DEFAULT, "glTexImage3D");
  EXPECT_NE(bound, nullptr);
  EXPECT_NE(bound, reinterpret_cast<void*>(&glTexImage3D));
  dlclose(glu);
}

}  // namespace
