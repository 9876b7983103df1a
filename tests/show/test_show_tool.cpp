// hokuva-show run as a user runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hokuva/loadsave.h"
#include "hokuva/sample.h"
#include "libgr/constants.h"
#include "show_files.h"
#include "test_support/run_program.h"

namespace {

using show_test::readfile;
using show_test::testdir;
using show_test::worked_example;
using show_test::writefile;

using run_t = test_support::program_run_t;

run_t run(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  return test_support::run_program(HOKUVA_BIN_DIR "/hokuva-show", args, dir);
}

// A failure: status 1, nothing on standard output, one line naming `what`.
void expect_failure(const run_t& r, const std::string& what) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("hokuva-show: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
}

TEST(ShowTool, WritesEveryBuiltInShowAndReportsItsStats) {
  struct case_t {
    const char* name;
    const char* stats;
  };
  const case_t cases[] = {
      {"susuki",
       "shells: 1\ngroups: 176\nlayers: 56496\nramps: 56496\nmost points any frame can draw: 1760\n"
       "first launch: 0 s\nlast point out: 12.25 s\n"},
      {"simple",
       "shells: 1\ngroups: 176\nlayers: 176\nramps: 176\nmost points any frame can draw: 176\n"
       "first launch: 0 s\nlast point out: 22 s\n"},
      {"blink",
       "shells: 1\ngroups: 176\nlayers: 176\nramps: 56320\nmost points any frame can draw: 176\n"
       "first launch: 0 s\nlast point out: 12 s\n"},
      {"single",
       "shells: 1\ngroups: 464\nlayers: 464\nramps: 464\nmost points any frame can draw: 464\n"
       "first launch: 0 s\nlast point out: 22 s\n"},
      {"random",
       "shells: 23\ngroups: 4912\nlayers: 4912\nramps: 4912\nmost points any frame can draw: 4912\n"
       "first launch: 0 s\nlast point out: 24.75 s\n"},
      {"miniexhibition",
       "shells: 5\ngroups: 1168\nlayers: 1168\nramps: 1168\nmost points any frame can draw: 1168\n"
       "first launch: 0 s\nlast point out: 23 s\n"},
  };
  const auto dir = testdir();
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir / (std::string(c.name) + ".txt")).string();
    const run_t w = run(dir, {"write", c.name, file});
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out + w.err, "");
    const run_t s = run(dir, {"stats", file});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out, c.stats);
    EXPECT_EQ(s.err, "");
  }
  // The tool writes what the builder builds.
  std::vector<hokuva::firework_t> susuki;
  hokuva::makesusuki(susuki);
  ASSERT_TRUE(hokuva::save((dir / "direct.txt").c_str(), susuki));
  EXPECT_TRUE(readfile(dir / "direct.txt") == readfile(dir / "susuki.txt"));
}

TEST(ShowTool, SimpleTakesSpeedAndColour) {
  const auto dir = testdir();
  const auto file = (dir / "simple.txt").string();
  ASSERT_EQ(run(dir, {"write", "simple", file, "12.5", "1,0.5,0,1"}).status, 0);
  std::vector<hokuva::firework_t> show;
  ASSERT_TRUE(hokuva::load(file.c_str(), show));
  ASSERT_EQ(show.size(), 1u);
  EXPECT_EQ(show[0].fires[0].speed, 12.5f);
  EXPECT_EQ(show[0].fires[0].powders[0].films[0].from, (libgr::color3a_t{1, 0.5f, 0, 1}));

  ASSERT_EQ(run(dir, {"write", "simple", file, "3"}).status, 0);
  ASSERT_TRUE(hokuva::load(file.c_str(), show));
  EXPECT_EQ(show[0].fires[0].speed, 3.0f);
  EXPECT_EQ(show[0].fires[0].powders[0].films[0].from, libgr::white);
}

TEST(ShowTool, ConvertRewritesWithCarriageReturns) {
  const auto dir = testdir();
  writefile(dir / "lf.txt", worked_example("\n"));
  const run_t r = run(dir, {"convert", (dir / "lf.txt").string(), (dir / "crlf.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readfile(dir / "crlf.txt"), worked_example());
}

TEST(ShowTool, ConvertLeavesTheOutputAloneWhenTheInputFails) {
  const auto dir = testdir();
  writefile(dir / "short.txt", worked_example("\r\n", 0, "2"));
  writefile(dir / "out.txt", "precious");
  const std::string in = (dir / "short.txt").string();
  expect_failure(run(dir, {"convert", in, (dir / "out.txt").string()}), in);
  EXPECT_EQ(readfile(dir / "out.txt"), "precious");
  expect_failure(run(dir, {"convert", in, (dir / "new.txt").string()}), in);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
}

TEST(ShowTool, StatsOfEmptyAndEndlessShows) {
  const auto dir = testdir();
  writefile(dir / "empty.txt", "0\r\n");
  run_t r = run(dir, {"stats", (dir / "empty.txt").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "shells: 0\ngroups: 0\nlayers: 0\nramps: 0\nmost points any frame can draw: 0\n"
            "first launch: none\nlast point out: none\n");

  // A body layer without ramps keeps the shell's point and ends its group,
  // so the spark layer after it never shows; the second shell has no stars.
  std::vector<hokuva::firework_t> show(2);
  show[0].launchtime = 1.5f;
  show[0].fires.push_back({{0, 0, 1}, 1, {{0, 1, 1, {}}, {0.5f, 1, 1, {{1, {}, {}}}}}});
  show[1].launchtime = 0.5f;
  show[1].bursttime = 3;
  ASSERT_TRUE(hokuva::save((dir / "marker.txt").c_str(), show));
  r = run(dir, {"stats", (dir / "marker.txt").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "shells: 2\ngroups: 1\nlayers: 2\nramps: 1\nmost points any frame can draw: 2\n"
            "first launch: 0.5 s\nlast point out: never (a body layer without ramps keeps its shell's point on "
            "screen)\n");
}

TEST(ShowTool, HelpListsTheCommands) {
  const auto dir = testdir();
  const run_t r = run(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* word : {"write NAME FILE", "convert IN OUT", "stats FILE", "miniexhibition"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(ShowTool, FailuresAreOneLineAndStatusOne) {
  const auto dir = testdir();
  const std::string missing = (dir / "missing.txt").string();
  const std::string unwritable = (dir / "no" / "folder" / "out.txt").string();
  const std::string truncated = (dir / "short.txt").string();
  writefile(truncated, worked_example("\r\n", 0, "3"));
  writefile(truncated + ".ok", worked_example());
  struct case_t {
    std::vector<std::string> args;
    std::string named;
    std::string reason;
  };
  const case_t cases[] = {
      {{}, "usage", "COMMAND"},
      {{"paint"}, "paint", "unknown command"},
      {{"write", "fountain", (dir / "x.txt").string()}, "fountain", "unknown show"},
      {{"write", "simple"}, "write", "NAME FILE"},
      {{"write", "susuki", (dir / "x.txt").string(), "6"}, "write", "only the simple show"},
      {{"write", "simple", (dir / "x.txt").string(), "fast"}, "fast", "not a number"},
      {{"write", "simple", (dir / "x.txt").string(), "1", "1,1,1"}, "1,1,1", "R,G,B,A"},
      {{"write", "simple", unwritable}, unwritable, "cannot be written"},
      {{"write", "susuki", "/dev/full"}, "/dev/full", "cannot be written: No space left on device"},
      {{"stats", missing}, missing, "cannot be read"},
      {{"stats", dir.string()}, dir.string(), "is a folder"},
      {{"stats", truncated}, truncated, "ends before"},
      {{"stats"}, "stats", "FILE"},
      {{"convert", missing}, "convert", "IN OUT"},
      {{"convert", missing, (dir / "y.txt").string()}, missing, "cannot be read"},
      {{"convert", truncated + ".ok", "/dev/full"}, "/dev/full", "cannot be written"},
  };
  for (const case_t& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const run_t r = run(dir, c.args);
    expect_failure(r, c.named);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "y.txt"));
}

}  // namespace
