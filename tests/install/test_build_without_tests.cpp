// A packager's build: BUILD_TESTING off, with GoogleTest and Google
// Benchmark made unfindable, configures and builds the programs.
#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"

namespace {

using test_support::run_program;

TEST(BuildWithoutTests, ConfiguresAndBuildsWithoutTheTestLibraries) {
  // Kept between runs, so that a second run builds only what changed.
  const install_test::fs::path tree = install_test::fs::path(HOKUVA_BUILD_DIR) / "tests/install/without-tests";
  const install_test::fs::path logs = tree.string() + "-logs";
  install_test::fs::create_directories(logs);
  const auto configure = run_program(HOKUVA_CMAKE_COMMAND,
                                     {"-S", HOKUVA_SOURCE_DIR, "-B", tree.string(), "-DCMAKE_BUILD_TYPE=Release",
                                      "-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                      "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"},
                                     logs);
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  const auto build = run_program(HOKUVA_CMAKE_COMMAND, {"--build", tree.string(), "-j4"}, logs);
  ASSERT_EQ(build.status, 0) << build.out << build.err;
  for (const char* program : {"hokuva", "hokuva-show", "reverb.wav"})
    EXPECT_TRUE(install_test::fs::exists(tree / "bin" / program)) << program;
  EXPECT_FALSE(install_test::fs::exists(tree / "tests")) << "no test binaries";
  const auto listed = run_program(HOKUVA_CTEST_COMMAND, {"--test-dir", tree.string(), "-N"}, logs);
  EXPECT_NE(listed.out.find("Total Tests: 0"), std::string::npos) << listed.out;
}

}  // namespace
