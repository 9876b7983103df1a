// The Debian package cpack makes from the build, read back with dpkg-deb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"

namespace {

using test_support::run_program;

// Packs once for the whole suite and shares the result through static members, unlike the
// installed tree, which is made anew per test. The tests must therefore leave the package and its
// folder as they are.
class DebianPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new install_test::temp_folder;
    const auto run = run_program(HOKUVA_CPACK_COMMAND,
                                 {"--config", std::string(HOKUVA_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
                                  "-B", folder->path().string()},
                                 folder->path());
    log = run.out + run.err;
    // The status of cpack is not checked here: a run that leaves no .deb at the top of the folder
    // leaves package empty, and SetUp then fails each test with the log.
    for (const auto& entry : install_test::fs::directory_iterator(folder->path()))
      if (entry.path().extension() == ".deb") package = entry.path().string();
  }
  static void TearDownTestSuite() {
    // Deleting the object removes the folder and the package in it, so this has to wait until the
    // last test of the suite.
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(package.empty()) << log; }

  test_support::program_run_t dpkg_deb(const std::string& option) {
    return run_program("dpkg-deb", {option, package}, folder->path());
  }

  static install_test::temp_folder* folder;
  static std::string package, log;
};

install_test::temp_folder* DebianPackage::folder = nullptr;
std::string DebianPackage::package, DebianPackage::log;

TEST_F(DebianPackage, ListsEveryInstalledFileUnderUsr) {
  const auto contents = dpkg_deb("-c");
  ASSERT_EQ(contents.status, 0) << contents.err;
  // The space before and the newline after pin down the whole path: "bin/hokuva" is not satisfied
  // by a line ending in "bin/hokuva-show".
  for (const std::string& file : install_test::installed_files())
    EXPECT_NE(contents.out.find(" ./usr/" + file + "\n"), std::string::npos) << file << "\n" << contents.out;
  EXPECT_EQ(contents.out.find(" ./usr/local/"), std::string::npos);
}

// Depends is computed from the programs' shared libraries: the window, GL
// and sound libraries they link are named, none by hand.
TEST_F(DebianPackage, DependsOnTheRuntimeLibrariesOfThePrograms) {
  const auto info = dpkg_deb("-I");
  ASSERT_EQ(info.status, 0) << info.err;
  // dpkg-deb indents control fields by one space. Starting at the newline keeps a Pre-Depends
  // field from matching.
  const std::size_t depends = info.out.find("\n Depends: ");
  ASSERT_NE(depends, std::string::npos) << info.out;
  // depends is the position of the newline before the field, so the search for the line's end
  // starts one further on; from depends itself it would find that same newline and cut an empty
  // line.
  const std::string line = info.out.substr(depends, info.out.find('\n', depends + 1) - depends);
  for (const char* library : {"libc6 (>= ", "libstdc++6 (>= ", "libglfw3", "libopenal1", "libglu1"})
    EXPECT_NE(line.find(library), std::string::npos) << library << " in" << line;
  EXPECT_NE(info.out.find("\n Package: hokuva\n"), std::string::npos) << info.out;
}

TEST_F(DebianPackage, CarriesTheLicenceAsItsCopyrightFile) {
  install_test::temp_folder unpacked;
  // -x only unpacks the files into the folder, so nothing is installed on the machine.
  const auto run = run_program("dpkg-deb", {"-x", package, unpacked.path().string()}, folder->path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string copyright = test_support::read_file(unpacked.path() / "usr/share/doc/hokuva/copyright");
  EXPECT_NE(copyright.find("License: Expat\n Permission is hereby granted"), std::string::npos) << copyright;
}

}  // namespace
