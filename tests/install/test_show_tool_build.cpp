// The show tool needs no GL: from a clean tree it builds without the GL
// loader (hundreds of steps alone), the renderer or the window framework,
// and no program links what it does not use.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "installed_tree.h"

namespace {

using test_support::run_program;

// The libraries a program loads, as ldd names them.
std::string loaded_libraries(const install_test::fs::path& program, const install_test::fs::path& logs) {
  const auto ldd = run_program("ldd", {program.string()}, logs);
  EXPECT_EQ(ldd.status, 0) << ldd.err;
  return ldd.out;
}

int build_steps(const std::string& output) {
  static const std::regex step(R"(^\[ *[0-9]+%\] (Building|Linking|Generating|Embedding|Synthesising))");
  std::istringstream lines(output);
  int steps = 0;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, step)) ++steps;
  return steps;
}

TEST(ShowToolBuild, BuildsFromACleanTreeWithoutTheGlSide) {
  const install_test::fs::path tree = install_test::fs::path(HOKUVA_BUILD_DIR) / "tests/install/show-tool-only";
  const install_test::fs::path logs = tree.string() + "-logs";
  install_test::fs::remove_all(tree);
  install_test::fs::create_directories(logs);
  const auto configure = run_program(HOKUVA_CMAKE_COMMAND,
                                     {"-S", HOKUVA_SOURCE_DIR, "-B", tree.string(), "-DCMAKE_BUILD_TYPE=Release",
                                      "-DBUILD_TESTING=OFF"},
                                     logs);
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  const auto build = run_program(HOKUVA_CMAKE_COMMAND, {"--build", tree.string(), "--target", "hokuva-show", "-j4"}, logs);
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  const int steps = build_steps(build.out);
  EXPECT_GT(steps, 0) << build.out;
  // The show, script, music, crew and media libraries and the tool: a few
  // dozen files each, far below the GL loader's 650 and more.
  EXPECT_LT(steps, 150) << build.out;
  for (const char* gl_side : {"glloader", "hokuva_render", "libgr_gl", "gems", "hokuva_app"})
    EXPECT_EQ(build.out.find(gl_side), std::string::npos) << gl_side << " was built:\n" << build.out;

  static const std::regex graphics(R"(lib(GL|GLU|GLX|EGL|OpenGL|glfw|openal)\.so)");
  const std::string libraries = loaded_libraries(tree / "bin" / "hokuva-show", logs);
  EXPECT_FALSE(std::regex_search(libraries, graphics)) << libraries;
  install_test::fs::remove_all(tree);
}

TEST(ShowToolBuild, TheRenderToolLoadsNoWindowSystemLibrary) {
  const install_test::fs::path logs = install_test::fs::path(HOKUVA_BUILD_DIR) / "tests/install/ldd-logs";
  install_test::fs::create_directories(logs);
  const std::string libraries = loaded_libraries(install_test::fs::path(HOKUVA_BIN_DIR) / "hokuva-render", logs);
  EXPECT_EQ(libraries.find("libglfw"), std::string::npos) << libraries;
  EXPECT_NE(libraries.find("libEGL"), std::string::npos) << libraries;
}

}  // namespace
