// What a save keeps of the file it replaces: its other names, its owner and
// group, its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "show_files.h"

namespace {

using show_test::readfile;
using show_test::testdir;
using show_test::writefile;

std::vector<hokuva::firework_t> simple_show() {
  std::vector<hokuva::firework_t> show;
  hokuva::makesimple(show, 6.25f, libgr::white);
  return show;
}

// The bytes of a fresh save; made before the test's own files, since the
// test folder starts empty each time it is asked for.
std::string saved_bytes(const std::vector<hokuva::firework_t>& show) {
  const auto path = testdir() / "reference.txt";
  EXPECT_TRUE(hokuva::save(path.c_str(), show));
  return readfile(path);
}

TEST(SaveKeepsFile, EveryHardLinkSeesTheNewShow) {
  const std::string expected = saved_bytes(simple_show());
  const auto dir = testdir();
  const auto first = dir / "show.txt", second = dir / "other-name.txt";
  writefile(first, "0\r\n");
  ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
  struct stat before{};
  ASSERT_EQ(::stat(first.c_str(), &before), 0);

  ASSERT_TRUE(hokuva::save(second.c_str(), simple_show()));
  EXPECT_EQ(readfile(first), expected);
  EXPECT_EQ(readfile(second), expected);
  struct stat after{};
  ASSERT_EQ(::stat(first.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);

  // A shorter show leaves nothing of the longer one behind.
  ASSERT_TRUE(hokuva::save(first.c_str(), {}));
  EXPECT_EQ(readfile(second), "0\r\n");
}

TEST(SaveKeepsFile, OwnerGroupAndPermissionsStay) {
  const std::string expected = saved_bytes(simple_show());
  const auto path = testdir() / "show.txt";
  writefile(path, "0\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Only a process that may give files away can set another owner; others
  // check that their own owner and group stay.
  const bool can_give_away = ::geteuid() == 0;
  const uid_t owner = can_give_away ? 12345 : ::geteuid();
  const gid_t group = can_give_away ? 23456 : ::getegid();
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
  struct stat before{};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  ASSERT_TRUE(hokuva::save(path.c_str(), simple_show()));
  struct stat after{};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // Still the atomic save: a new file took the name.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(readfile(path), expected);
}

}  // namespace
