// What hokuva-show's commands write, under faults: an output that names one
// of the command's own inputs is refused, a full disk is reported with
// status 1 and leaves the old output as it was and nothing beside it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the built hokuva-show on a small valid script and checks its exit status, its error text
// and what is left on disk. The fixture gives each test a folder of its own, holding this script
// and the song it names, and tool() runs the program from inside that folder. The tests then
// choose an output that must fail: one of the inputs under some name, a device that takes no data,
// or a file on a tiny disk filled beforehand. Old contents are read back after the runs, because a
// correct message alone would not show that a file survived.
const char* s_script = R"([show]
title = "Outputs"
music = "song.wav"

[site]
audience = [[-200, -150], [200, -150]]
[[site.position]]
name = "B1"
at = [0, 0]

[[cue]]
at = 12
effect = "peony"
position = "B1"
)";

class CrewOutputs : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder.
    m_dir = fs::path(testing::TempDir()) / ("crew_outputs_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would otherwise bring its old
    // files along.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "s.show.toml") << s_script;
    // Makes one second of a 220 Hz tone, mono, 16 bits at 8000 Hz, from no input file (-n). If sox
    // fails, the ASSERT below ends SetUp and the test body does not run.
    const auto sox = test_support::run_program(
        "sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", (m_dir / "song.wav").string(), "synth", "1", "sine", "220"},
        m_dir);
    ASSERT_EQ(sox.status, 0) << sox.err;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  test_support::program_run_t tool(const std::vector<std::string>& args) {
    return test_support::run_program(std::string(HOKUVA_BIN_DIR) + "/hokuva-show", args, m_dir);
  }
  std::string script() const { return (m_dir / "s.show.toml").string(); }
  fs::path m_dir;
};

TEST_F(CrewOutputs, AnOutputThatIsOneOfTheInputsIsRefused) {
  // A hard link is the same file under an unrelated name, so comparing paths as text would miss
  // it. The case with "." in its path likewise spells the song's path in another way.
  fs::create_hard_link(m_dir / "s.show.toml", m_dir / "same.toml");
  const std::string music = (m_dir / "song.wav").string();
  const std::string before = test_support::read_file(script()), song = test_support::read_file(music);
  const struct {
    std::string command, out, input;
  } cases[] = {
      {"compile", script(), "the script"},
      {"firing", script(), "the script"},
      {"report", (m_dir / "same.toml").string(), "the script"},
      {"report", music, "the script's music"},
      {"compile", (m_dir / "." / "song.wav").string(), "the script's music"},
  };
  for (const auto& c : cases) {
    const auto r = tool({c.command, script(), "-o", c.out});
    EXPECT_EQ(r.status, 1) << c.command << " " << c.out;
    EXPECT_EQ(r.err, "hokuva-show: " + c.out + ": is " + c.input + ", which this command reads: give the output another name\n");
  }
  // Checked after all the cases, so damage done by any one of them shows here.
  EXPECT_EQ(test_support::read_file(script()), before);
  EXPECT_EQ(test_support::read_file(music), song);
}

// /dev/full fails every write as a full disk does.
TEST_F(CrewOutputs, AFullDeviceIsReportedWithStatusOne) {
  for (const char* command : {"report", "firing", "compile"}) {
    const auto r = tool({command, script(), "-o", "/dev/full"});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << command << ": " << r.err;
  }
}

// A disk that fills up part way: the old report and the old firing script
// stay whole, and no temporary file is left beside them.
TEST_F(CrewOutputs, AFullDiskLeavesTheOldOutputsAndNothingElse) {
  const fs::path disk = m_dir / "disk";
  fs::create_directories(disk);
  // Mounting needs privileges that a normal user lacks, so the test is skipped without them. The
  // tmpfs holds 16 KiB in all, which the two old outputs and the filler share.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  std::ofstream(disk / "show.pdf") << "old report";
  std::ofstream(disk / "show.csv") << "old firing script";
  {
    // Fill the disk: what is left is too little for a report.
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    // Flushing each block makes a failed write show on the stream at once, and the loop then
    // stops. The cap of 64 blocks is 64 KiB, four times the size of the disk, so the space runs
    // out first.
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  const auto report = tool({"report", script(), "-o", (disk / "show.pdf").string()});
  const std::string pdf = test_support::read_file(disk / "show.pdf");
  // The filler is made anew so that the firing run also meets a full disk, whatever space the
  // report run left or freed.
  fs::remove(disk / "filler");
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  const auto firing = tool({"firing", script(), "-o", (disk / "show.csv").string()});
  const std::string csv = test_support::read_file(disk / "show.csv");
  // The names and both files are read before the unmount, because the contents of a tmpfs go with
  // it. The checks come after it, so TearDown can remove the folder whether they pass or not.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
  ::umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(report.status, 1);
  EXPECT_NE(report.err.find("No space left on device"), std::string::npos) << report.err;
  EXPECT_EQ(pdf, "old report");
  EXPECT_EQ(firing.status, 1);
  EXPECT_NE(firing.err.find("No space left on device"), std::string::npos) << firing.err;
  EXPECT_EQ(csv, "old firing script");
  // A temporary file left by either command would be a fourth name.
  EXPECT_EQ(names.size(), 3u) << "the two outputs and the filler only";
}

}  // namespace
