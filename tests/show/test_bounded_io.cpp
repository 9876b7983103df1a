// Reading that stays bounded whatever the file holds, and saving that
// leaves the old file whole when the disk is full.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "show_files.h"

namespace {

using hokuva::firework_t;
using show_test::readfile;
using show_test::testdir;
using show_test::writefile;

// A file that never ends a line, read in a child whose address space is
// capped: it must end by itself, refused at line 1, with little memory.
TEST(BoundedReading, AFileWithoutLineEndsIsRefusedAtItsFirstLine) {
  ASSERT_TRUE(std::filesystem::exists("/dev/zero"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!show_test::under_address_sanitizer) {
      // Shadow memory needs more address space than this.
      const rlimit cap{std::size_t(512) << 20, std::size_t(512) << 20};
      setrlimit(RLIMIT_AS, &cap);
    }
    std::vector<firework_t> show;
    hokuva::load_report_t report;
    const bool ok = hokuva::load("/dev/zero", show, report);
    const int code = ok ? 3 : report.outcome != hokuva::load_report_t::outcome_t::line_too_long ? 4
                              : report.line != 1                                              ? 5
                                                                                              : 0;
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3 read, 4 another outcome, 5 another line";
  if (!show_test::under_address_sanitizer) {
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kilobytes resident";
  }
}

// The plain load says which line it refused, and only for that reason.
TEST(BoundedReading, PlainLoadNamesTheLongLine) {
  const auto dir = testdir();
  const auto path = dir / "long.txt";
  writefile(path, "1\n" + std::string(10000, '5') + "\n");
  std::vector<firework_t> show;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::load(path.c_str(), show));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, path.string() + ": reading stopped at line 2: the line is longer than 4096 bytes\n");

  writefile(path, "2\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hokuva::load(path.c_str(), show));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A small tmpfs of its own, unmounted at the end.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = testdir() / "disk";
    std::filesystem::create_directories(m_dir);
    if (mount("tmpfs", m_dir.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the full-disk case is not run";
    m_mounted = true;
  }
  void TearDown() override {
    if (m_mounted) umount2(m_dir.c_str(), MNT_DETACH);
  }
  std::filesystem::path m_dir;
  bool m_mounted = false;
};

TEST_F(FullDisk, ASaveThatDoesNotFitLeavesTheOldFileWhole) {
  const auto target = m_dir / "show.txt";
  std::vector<firework_t> small;
  hokuva::makesimple(small, 6.25f, {1, 1, 1, 1});
  ASSERT_TRUE(hokuva::save(target.c_str(), small));
  const std::string before = readfile(target);
  ASSERT_LT(before.size(), 40000u) << "the old show must fit on the disk with room to spare";

  std::vector<firework_t> big;
  hokuva::makesusuki(big);
  errno = 0;
  EXPECT_FALSE(hokuva::save(target.c_str(), big));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(readfile(target) == before);
  // Nothing is left behind beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"show.txt"});
}

}  // namespace

namespace {

// The bytes save gives for a show, through a plain new file.
std::string readfile_of_save(const std::vector<firework_t>& show) {
  std::filesystem::create_directories(show_test::processdir());
  const auto file = show_test::processdir() / "plain-save.txt";
  if (!hokuva::save(file.c_str(), show)) return "save failed";
  return readfile(file);
}

// The replacing save keeps what writing over the file kept: its
// permissions, and a link pointing at it.
TEST(AtomicSave, KeepsPermissionsAndLinks) {
  const auto dir = testdir();
  const auto file = dir / "show.txt";
  writefile(file, "old");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  ASSERT_TRUE(hokuva::save(file.c_str(), {}));
  EXPECT_EQ(readfile(file), "0\r\n");
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  const auto link = dir / "link.txt";
  std::filesystem::create_symlink("show.txt", link);
  std::vector<firework_t> one(1);
  ASSERT_TRUE(hokuva::save(link.c_str(), one));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readfile(file), readfile(link));
  EXPECT_NE(readfile(file), "0\r\n");

  // A new file gets a new file's permissions under the umask.
  const mode_t mask = umask(022);
  ASSERT_TRUE(hokuva::save((dir / "new.txt").c_str(), {}));
  umask(mask);
  EXPECT_EQ(std::filesystem::status(dir / "new.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  // A folder in the way is not replaced.
  std::filesystem::create_directories(dir / "folder.txt");
  EXPECT_FALSE(hokuva::save((dir / "folder.txt").c_str(), {}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.txt"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 4u) << "show.txt, link.txt, new.txt, folder.txt and nothing left behind";
}

// Links with no folder entry behind them: an unnamed file reached through
// /proc/self/fd is written in place, and a dangling link creates its target,
// as writing through them always did; nothing lands anywhere else.
TEST(AtomicSave, WritesThroughLinksWithoutAFolderEntry) {
  const int fd = memfd_create("show", 0);
  ASSERT_GE(fd, 0);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  std::vector<firework_t> one(1);
  ASSERT_TRUE(hokuva::save(proc.c_str(), one));
  EXPECT_EQ(readfile(proc), readfile_of_save(one));
  close(fd);

  const auto dir = testdir();
  std::filesystem::create_symlink("target.txt", dir / "dangling.txt");
  ASSERT_TRUE(hokuva::save((dir / "dangling.txt").c_str(), one));
  EXPECT_EQ(readfile(dir / "target.txt"), readfile_of_save(one));
}

}  // namespace
