/*
 * Checks that only regular files within a size cap are read. Each refusal comes with a reason, and
 * regular_file_problem must give the same words for a path as read_regular_file does. The
 * fixture's folder supplies files, links and a FIFO, and the file kind passed in supplies the cap
 * and the name used in the message.
 */
#include "libutils/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "file_folder_test.h"

namespace {

namespace fs = std::filesystem;

class RegularFile : public utility_test::file_folder_test {};

TEST_F(RegularFile, ReadsAFileWholeAndThroughALink) {
  // The explicit length 3 keeps the zero byte, which would otherwise end the literal after "a". A
  // reader that stops at a zero would lose the rest of the 200003 bytes.
  const std::string text = std::string("a\0b", 3) + std::string(200000, 'x');
  const std::string path = put("script.toml", text);
  fs::create_symlink(path, m_dir / "link.toml");
  for (const std::string& p : {path, (m_dir / "link.toml").string()}) {
    std::string read, reason;
    ASSERT_TRUE(libutils::read_regular_file(p, libutils::show_script_file, read, reason)) << reason;
    EXPECT_EQ(read, text);
  }
}

// A FIFO with no writer is refused at once rather than waited on, a device
// rather than read for ever, a folder rather than taken for an empty file.
TEST_F(RegularFile, RefusesWhatIsNotARegularFileByName) {
  const std::string fifo = (m_dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", m_dir / "zero.beats");
  const struct {
    std::string path, reason;
  } cases[] = {
      {fifo, "is a FIFO, not a regular file"},
      {"/dev/zero", "is a character device, not a regular file"},
      {(m_dir / "zero.beats").string(), "is a character device, not a regular file"},
      {m_dir.string(), "is a folder, not a regular file"},
      {(m_dir / "missing").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string text = "old", reason;
    EXPECT_FALSE(libutils::read_regular_file(c.path, libutils::beats_file, text, reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(libutils::regular_file_problem(c.path, libutils::beats_file), c.reason) << c.path;
  }
}

TEST_F(RegularFile, RefusesAFileOverTheCapOfItsKind) {
  // The cap is inclusive: 1000 bytes are read and 1001 are refused. The kind's own name and limit
  // appear in the reason.
  const libutils::file_kind_t small{"show script", 1000};
  std::string text, reason;
  EXPECT_TRUE(libutils::read_regular_file(put("at.toml", std::string(1000, 'a')), small, text, reason));
  EXPECT_FALSE(libutils::read_regular_file(put("over.toml", std::string(1001, 'a')), small, text, reason));
  EXPECT_EQ(reason, "is larger than the 1000 bytes a show script may have");
  // One byte over 16 * 1048576 = 16777216; a cap of whole megabytes is told in MB rather than
  // bytes.
  EXPECT_EQ(libutils::regular_file_problem(put("big.beats", std::string((16 << 20) + 1, 'a')), libutils::beats_file),
            "is larger than the 16 MB a .beats file may have");
}

}  // namespace
