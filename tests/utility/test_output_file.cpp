/*
 * Checks that an output file is replaced whole or not at all. The tests write through
 * write_output_file, or through output_file_t with open, write and commit in that order, and then
 * look at the content, the mode, the owner and the folder's remaining names. Dropping the object
 * before commit, or an interrupt, must leave the old file and no temporary one. Links, a FIFO, a
 * device, a folder and a read-only file cover targets that cannot simply be swapped for a new
 * file.
 */
#include "libutils/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "file_folder_test.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class OutputFile : public utility_test::file_folder_test {
 protected:
  // The names in the folder: a temporary file left behind shows here.
  std::string names() const {
    // The iterator gives no fixed order, so the tests compare this only where one name should
    // remain, such as "show.csv " with its trailing space.
    std::string all;
    for (const auto& e : fs::directory_iterator(m_dir)) all += e.path().filename().string() + " ";
    return all;
  }
};

TEST_F(OutputFile, ReplacesAFileKeepingItsModeAndLeavesNothingBeside) {
  const std::string path = put("show.csv", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string reason;
  ASSERT_TRUE(libutils::write_output_file(path, "new", reason)) << reason;
  EXPECT_EQ(contents(path), "new");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), "show.csv ");
}

// The new file is the old one's: same owner and group, as whoever may give
// a file away (root) writes it.
TEST_F(OutputFile, KeepsTheOwnerOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const std::string path = put("show.toml", "old");
  // Owner and group get different numbers so that a mix-up of the two would show.
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  std::string reason;
  ASSERT_TRUE(libutils::write_output_file(path, "new", reason)) << reason;
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

// The old fixed temporary names followed a link planted there.
TEST_F(OutputFile, NeverWritesThroughALinkAtATemporaryName) {
  // Every planted link points at the victim, so opening any of these names for writing would
  // overwrite "keep". The target "out" does not exist yet, so this also covers making a new file.
  const std::string victim = put("victim", "keep");
  for (const char* name : {"out.new", "out.part", ".out.part", ".out.XXXXXX"})
    fs::create_symlink(victim, m_dir / name);
  std::string reason;
  ASSERT_TRUE(libutils::write_output_file((m_dir / "out").string(), "made", reason)) << reason;
  EXPECT_EQ(contents(m_dir / "out"), "made");
  EXPECT_EQ(contents(victim), "keep");
}

TEST_F(OutputFile, WritesALinkedFileAtTheEndOfItsLinks) {
  fs::create_directories(m_dir / "real");
  const std::string real = put("real/show.toml", "old");
  // A relative link is resolved from its own folder and the next one is absolute, so the chain
  // second, first, real/show.toml needs both kinds followed. Replacing "second" itself would turn
  // the link into a plain file.
  fs::create_symlink("real/show.toml", m_dir / "first");
  fs::create_symlink(m_dir / "first", m_dir / "second");
  libutils::output_file_t out;
  ASSERT_TRUE(out.open((m_dir / "second").string())) << out.reason();
  EXPECT_EQ(out.target(), real);
  ASSERT_TRUE(out.write("new") && out.commit()) << out.reason();
  EXPECT_EQ(contents(real), "new");
  EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
  EXPECT_TRUE(fs::is_symlink(m_dir / "first"));
}

TEST_F(OutputFile, RefusesAReadOnlyFileAndAFolder) {
  const std::string path = put("show.toml", "old");
  // Renaming a new file over this one would need write access to the folder alone, so the file's
  // own mode has to be checked for the refusal.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  std::string reason;
  EXPECT_FALSE(libutils::write_output_file(path, "new", reason));
  EXPECT_EQ(reason, "is read-only");
  EXPECT_EQ(contents(path), "old");
  EXPECT_FALSE(libutils::write_output_file(m_dir.string(), "new", reason));
  EXPECT_EQ(reason, "is a folder");
  EXPECT_EQ(names(), "show.toml ");
}

// /dev/full fails every write as a full disk does.
TEST_F(OutputFile, AFailedWriteIsReportedAndNothingIsCommitted) {
  std::string reason;
  EXPECT_FALSE(libutils::write_output_file("/dev/full", "bytes", reason));
  EXPECT_EQ(reason, "No space left on device");

  const std::string path = put("report.pdf", "old");
  {
    // The inner scope ends the object's life before the checks below: its destructor has to remove
    // the temporary file that is still there after the write.
    libutils::output_file_t out;
    ASSERT_TRUE(out.open(path));
    ASSERT_TRUE(out.write("half"));
    EXPECT_NE(out.temporary(), "");
    EXPECT_TRUE(fs::exists(out.temporary()));
  }  // dropped without commit, as when a later step fails
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(names(), "report.pdf ");
}

TEST_F(OutputFile, AFifoIsWrittenAsAStream) {
  const std::string fifo = (m_dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO normally blocks until the other end is opened too, so the reader needs its own
  // thread. It reads until the writer closes, and "got" may be looked at only after the join.
  std::thread reader([&] { got = contents(fifo); });
  std::string reason;
  EXPECT_TRUE(libutils::write_output_file(fifo, "streamed", reason)) << reason;
  reader.join();
  EXPECT_EQ(got, "streamed");
  EXPECT_EQ(names(), "fifo ");
}

TEST_F(OutputFile, SameFileKnowsAFileByDeviceAndInode) {
  // Both files hold the same byte, so comparing contents would wrongly call them the same. A path
  // that cannot be found matches nothing.
  const std::string a = put("a", "1"), b = put("b", "1");
  fs::create_hard_link(a, m_dir / "hard");
  fs::create_symlink(a, m_dir / "soft");
  EXPECT_TRUE(libutils::same_file(a, (m_dir / "hard").string()));
  EXPECT_TRUE(libutils::same_file(a, (m_dir / "soft").string()));
  EXPECT_TRUE(libutils::same_file(a, (m_dir / "." / "a").string()));
  EXPECT_FALSE(libutils::same_file(a, b));
  EXPECT_FALSE(libutils::same_file(a, (m_dir / "missing").string()));
}

// Ctrl-C while an output is half written: the process ends by the signal
// as before, the old file stays and no temporary file is left beside it.
TEST_F(OutputFile, AnInterruptRemovesTheTemporaryFile) {
  const std::string path = put("report.pdf", "old");
  // The signal and its handler stay in a child process, so the test program itself survives.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    libutils::remove_outputs_on_interrupt();
    libutils::output_file_t out;
    // The child reports by exit status: 2 when the output could not be started, 3 when it outlived
    // the signal.
    if (!out.open(path) || !out.write("half")) ::_exit(2);
    // Death by a signal runs no destructors, so "out" cannot clean up here; the interrupt handling
    // has to.
    std::raise(SIGINT);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(names(), "report.pdf ");
}

}  // namespace
