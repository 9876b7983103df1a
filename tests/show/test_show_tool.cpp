// hokuva-show run as a user runs it.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "show_files.h"
#include "test_support/run_program.h"

namespace {

using show_test::readfile;
using show_test::testdir;
using show_test::worked_example;
using show_test::writefile;

using run_t = test_support::program_run_t;

// Runs the hokuva-show program in a process of its own and checks what a user would get: the exit
// status, the text on each output stream and the files left behind. Tests call run with plain
// arguments, or shell where a pipe, a redirection or a limit is needed. expect_failure and
// expect_usage_error hold the two forms of error: status 1 with one line, and status 2 with a
// reason followed by the usage. The check command differs, as its findings go to standard output
// with status 1. Expected files come from worked_example or from the library's own save, and each
// test keeps the folder it got from testdir, since asking again empties it.
run_t run(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  return test_support::run_program(HOKUVA_BIN_DIR "/hokuva-show", args, dir);
}

// A failure: status 1, nothing on standard output, one line naming `what`.
void expect_failure(const run_t& r, const std::string& what) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Guards the next check: on an empty text, size() - 1 would wrap to the largest value, which is
  // also what find returns when it finds nothing, and the check would pass.
  ASSERT_FALSE(r.err.empty());
  // The first newline is also the last character, which proves there is exactly one line and that
  // it is ended.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  // Searching backwards from position 0 can match at the very start only, so this is a test for a
  // prefix.
  EXPECT_EQ(r.err.rfind("hokuva-show: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
}

TEST(ShowTool, WritesEveryBuiltInShowAndReportsItsStats) {
  struct case_t {
    const char* name;
    const char* stats;
  };
  // The counts can be checked against each other. susuki has 56496 layers in 176 groups, which is
  // 321 a group; blink has one layer a group but 56320 ramps, which is 320 a layer. A change to a
  // builder in sample.h shows up here as a changed total.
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
    // Joining the two streams checks in one step that a successful write prints nothing on either.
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
  // The loop above has left susuki.txt in the folder; it must equal, byte for byte, what the
  // library's save makes of the same builder.
  EXPECT_TRUE(readfile(dir / "direct.txt") == readfile(dir / "susuki.txt"));
}

TEST(ShowTool, SimpleTakesSpeedAndColour) {
  const auto dir = testdir();
  const auto file = (dir / "simple.txt").string();
  ASSERT_EQ(run(dir, {"write", "simple", file, "12.5", "1,0.5,0,1"}).status, 0);
  std::vector<hokuva::firework_t> show;
  ASSERT_TRUE(hokuva::load(file.c_str(), show));
  ASSERT_EQ(show.size(), 1u);
  // Exact comparison works because 12.5 and 0.5 have exact binary forms and also survive being
  // written as decimals.
  EXPECT_EQ(show[0].fires[0].speed, 12.5f);
  EXPECT_EQ(show[0].fires[0].powders[0].films[0].from, (libgr::color3a_t{1, 0.5f, 0, 1}));

  // The colour is left out here, and the star comes out white. The same file name is used again,
  // so this also overwrites an existing show.
  ASSERT_EQ(run(dir, {"write", "simple", file, "3"}).status, 0);
  ASSERT_TRUE(hokuva::load(file.c_str(), show));
  EXPECT_EQ(show[0].fires[0].speed, 3.0f);
  EXPECT_EQ(show[0].fires[0].powders[0].films[0].from, libgr::white);

  // Hexadecimal floats, as the show-file reader takes them.
  struct case_t {
    const char* speed;
    const char* colour;
    float expected_speed;
    libgr::color3a_t expected_colour;
  };
  // Worked values: 0x1p3 is 1 times 2^3, so 8; 0X.8 is 8/16, so 0.5; -0x1.8p1 is -1.5 times 2, so
  // -3; 0xAp0 is 10. Both cases of the prefix and a leading minus are accepted.
  const case_t cases[] = {
      {"0x1p3", "0x1p-1,0X.8,0,0x1", 8.0f, {0.5f, 0.5f, 0, 1}},
      {"-0x1.8p1", "1,1,0x0p0,1", -3.0f, {1, 1, 0, 1}},
      {"0xAp0", "-0x1p0,1,1,1", 10.0f, {-1, 1, 1, 1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.speed);
    const run_t w = run(dir, {"write", "simple", file, c.speed, c.colour});
    ASSERT_EQ(w.status, 0) << w.err;
    ASSERT_TRUE(hokuva::load(file.c_str(), show));
    EXPECT_EQ(show[0].fires[0].speed, c.expected_speed);
    EXPECT_EQ(show[0].fires[0].powders[0].films[0].from, c.expected_colour);
  }
}

TEST(ShowTool, ConvertRewritesWithCarriageReturns) {
  const auto dir = testdir();
  writefile(dir / "lf.txt", worked_example("\n"));
  const run_t r = run(dir, {"convert", (dir / "lf.txt").string(), (dir / "crlf.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Equality with the whole example shows that convert changes the line ends and nothing else, as
  // the example's numbers already have the writer's form.
  EXPECT_EQ(readfile(dir / "crlf.txt"), worked_example());
}

TEST(ShowTool, ConvertLeavesTheOutputAloneWhenTheInputFails) {
  const auto dir = testdir();
  // The first line announces two shells but only one follows, so the input looks sound until its
  // very end. An output opened or emptied while the input was still being read would be caught
  // below.
  writefile(dir / "short.txt", worked_example("\r\n", 0, "2"));
  writefile(dir / "out.txt", "precious");
  const std::string in = (dir / "short.txt").string();
  expect_failure(run(dir, {"convert", in, (dir / "out.txt").string()}), in);
  EXPECT_EQ(readfile(dir / "out.txt"), "precious");
  expect_failure(run(dir, {"convert", in, (dir / "new.txt").string()}), in);
  // With no earlier output, a failed convert must not leave a new or empty file under that name.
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
  // The second shell launches earlier, so the expected first launch of 0.5 s shows that the
  // smallest time counts and not the first in the list.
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
  // Help that was asked for goes to standard output with status 0, unlike the usage after a wrong
  // call, which goes to standard error with status 2.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* word : {"write NAME FILE", "convert IN OUT", "stats FILE", "miniexhibition"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// Arguments the tool cannot take: status 2, the reason, then the usage.
void expect_usage_error(const run_t& r, const std::string& what, const std::string& usage) {
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  const std::size_t first_end = r.err.find('\n');
  ASSERT_NE(first_end, std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("hokuva-show: ", 0), 0u) << r.err;
  // The search is limited to the first line; otherwise a word that also stands in the usage would
  // satisfy it.
  EXPECT_NE(r.err.substr(0, first_end).find(what), std::string::npos) << r.err;
  // The rest must be exactly one usage line, so anything printed after it fails the test.
  EXPECT_EQ(r.err.substr(first_end + 1), "usage: hokuva-show " + usage + "\n");
}

TEST(ShowTool, WrongArgumentsGiveStatusTwoAndTheUsage) {
  const auto dir = testdir();
  const std::string x = (dir / "x.txt").string();
  const std::string program = "COMMAND ARGUMENTS (see hokuva-show --help)";
  const std::string write = "write NAME FILE [SPEED [R,G,B,A]]";
  struct case_t {
    std::vector<std::string> args;
    std::string named;
    std::string usage;
  };
  // Each row gives the arguments, the words expected in the first line and the usage of the
  // command concerned. 1e39 and 0x1p200 are well formed but too large for a float, so they are
  // refused along with nan and inf. For hexadecimal numbers a minus in front is accepted elsewhere
  // in these tests, but a plus in front, a sign after the 0x and a bare 0x are errors.
  const case_t cases[] = {
      {{}, "no COMMAND", program},
      {{"paint"}, "paint: unknown command", program},
      {{"write", "fountain", x}, "fountain: unknown show", write},
      {{"write", "simple"}, "write: expects NAME FILE", write},
      {{"write", "susuki", x, "6"}, "only the simple show", write},
      {{"write", "simple", x, "fast"}, "fast: SPEED is not a finite number", write},
      {{"write", "simple", x, "nan"}, "nan: SPEED is not a finite number", write},
      {{"write", "simple", x, "inf"}, "inf: SPEED is not a finite number", write},
      {{"write", "simple", x, "1e39"}, "1e39: SPEED is not a finite number", write},
      {{"write", "simple", x, "1", "1,1,1"}, "1,1,1: the colour is not four finite numbers", write},
      {{"write", "simple", x, "1", "1,nan,1,1"}, "the colour is not four finite numbers", write},
      {{"stats"}, "stats: expects FILE", "stats FILE"},
      {{"check"}, "check: expects FILE", "check FILE"},
      {{"convert", x}, "convert: expects IN OUT", "convert IN OUT"},
      {{"frame", "susuki", "soon"}, "soon: T is not a number", "frame SHOW T"},
      {{"frame", "susuki", "nan"}, "nan: T is not a number", "frame SHOW T"},
      {{"frame", "susuki", "-inf"}, "-inf: T is not a number", "frame SHOW T"},
      {{"frame", "susuki", "infinity"}, "infinity: T is not a number", "frame SHOW T"},
      {{"write", "simple", x, "0x"}, "0x: SPEED is not a finite number", write},
      {{"write", "simple", x, "0x-1p0"}, "0x-1p0: SPEED is not a finite number", write},
      {{"write", "simple", x, "0x1p200"}, "0x1p200: SPEED is not a finite number", write},
      {{"write", "simple", x, "+0x1p0"}, "+0x1p0: SPEED is not a finite number", write},
  };
  for (const case_t& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    expect_usage_error(run(dir, c.args), c.named, c.usage);
  }
  // Many of the refused commands named x as their output, so its absence shows that arguments are
  // checked before the output is created.
  EXPECT_FALSE(std::filesystem::exists(x));
}

TEST(ShowTool, FailuresAreOneLineAndStatusOne) {
  const auto dir = testdir();
  const std::string missing = (dir / "missing.txt").string();
  // Neither of the two folders exists, so the file cannot be created there, whoever runs the test.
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
      {{"write", "simple", unwritable}, unwritable, "cannot be written"},
      {{"write", "susuki", "/dev/full"}, "/dev/full", "cannot be written: No space left on device"},
      {{"stats", missing}, missing, "cannot be read"},
      {{"stats", dir.string()}, dir.string(), "is a folder"},
      {{"stats", truncated}, truncated, "reading stopped at line 20: the file ends before"},
      {{"check", missing}, missing, "cannot be read"},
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
  // This was the output of the convert whose input was missing; a failed read must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir / "y.txt"));
}

TEST(ShowTool, PrintsItsVersion) {
  const run_t r = run(testdir(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Only the name and the space after it are fixed, so a new version number does not break the
  // test.
  EXPECT_EQ(r.out.rfind("hokuva-show ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

// A command line run by the shell, for pipes and redirections.
run_t shell(const std::filesystem::path& dir, const std::string& command) {
  // The shell returns the status of the last command, so in a pipeline the status of the programs
  // before it is lost.
  return test_support::run_program("/bin/sh", {"-c", command}, dir);
}

TEST(ShowTool, DashReadsStandardInputAndWritesStandardOutput) {
  const auto dir = testdir();
  const std::string tool = test_support::shell_quote(HOKUVA_BIN_DIR "/hokuva-show");
  writefile(dir / "lf.txt", worked_example("\n"));
  const std::string lf = test_support::shell_quote((dir / "lf.txt").string());
  run_t r = shell(dir, tool + " convert - - < " + lf);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, worked_example());
  // The status seen is that of stats alone; a failure of the writing side would show up as wrong
  // counts in the output.
  r = shell(dir, tool + " write single - | " + tool + " stats -");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("shells: 1\ngroups: 464\n", 0), 0u) << r.out;
  r = shell(dir, "printf '2\\r\\n' | " + tool + " stats -");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("hokuva-show: -: is not a show file: reading stopped at line 2"), std::string::npos) << r.err;
}

TEST(ShowTool, StatsAndConvertTakeBuiltInNames) {
  const auto dir = testdir();
  const run_t s = run(dir, {"stats", "susuki"});
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.out.find("most points any frame can draw: 1760\n"), std::string::npos) << s.out;
  // The input is the name of a built-in show and no such file exists in the folder, so the result
  // has to match the builder's output.
  const run_t c = run(dir, {"convert", "single", (dir / "single.txt").string()});
  EXPECT_EQ(c.status, 0) << c.err;
  std::vector<hokuva::firework_t> built;
  hokuva::makesingle(built);
  ASSERT_TRUE(hokuva::save((dir / "direct.txt").c_str(), built));
  EXPECT_TRUE(readfile(dir / "single.txt") == readfile(dir / "direct.txt"));
}

TEST(ShowTool, CheckReportsTheLinesTheReaderTakesSilently) {
  const auto dir = testdir();
  const std::string file = (dir / "show.txt").string();
  // A broken typed line, a letter O for a zero and a NaN: three lines, no more.
  std::vector<std::string> lines;
  {
    std::string t = worked_example();
    // Splits at each line end and drops it. The example closes with "\r\n", so find succeeds for
    // each line and the loop stops exactly at the end of the text.
    for (std::size_t at = 0; at < t.size();) {
      const std::size_t end = t.find("\r\n", at);
      lines.push_back(t.substr(at, end - at));
      at = end + 2;
    }
  }
  lines[3] = "dir3 0 0 20";
  lines[13] = "O.95";
  lines[16] = "nan";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  writefile(file, text);
  run_t r = run(dir, {"check", file});
  EXPECT_EQ(r.status, 1);
  // What check finds in a file is its result and not an error of the tool, so it goes to standard
  // output and standard error stays empty.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, file + ":4: not a dir3(n, n, n) value (reads as zeros, and so does every typed value after it)\n" +
                       file + ":14: not a number (reads as 0)\n" + file + ":17: not a finite number\n");

  struct case_t {
    int line;  // from 0
    const char* text;
    const char* what;  // "" for a line the check takes
  };
  // Each row puts one text into an otherwise correct file. A count of -1 wraps to 2^32 - 1, which
  // is 4294967295, while 0x1 is a valid way to write 1. A typed value must also have the right
  // name for its place: dir3 is refused where pos3 belongs.
  const case_t cases[] = {
      {8, "1 group", "characters after the count (reads as 1)"},
      {8, "-1", "a negative count (reads as 4294967295)"},
      {8, "0x1", ""},
      {8, "99999999999", "a count above 4294967295"},
      {6, "0.95x", "characters after the number (reads as 0.95)"},
      {6, "1e39", "not a finite number"},
      {16, "-10", "a negative duration"},
      {2, "pos3(0, 0, 0)", ""},
      {2, "pos3 (0, 0, 0)", "not a pos3(n, n, n) value"},
      {2, "dir3(0, 0, 0)", "not a pos3(n, n, n) value"},
      {17, "col3a(1, 1, 1)", "not a col3a(n, n, n, n) value"},
      {17, "col3a(1, 1, 1, inf)", "not a col3a(n, n, n, n) value"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.text);
    writefile(file, worked_example("\r\n", c.line, c.text));
    r = run(dir, {"check", file});
    if (*c.what == '\0') {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(r.status, 1);
      // A count the file cannot hold also makes it end early: a second line.
      EXPECT_EQ(r.out.rfind(file + ":" + std::to_string(c.line + 1) + ": " + c.what, 0), 0u) << r.out;
    }
  }
  // Plain newlines are accepted without a finding, although the writer itself uses "\r\n".
  writefile(file, worked_example("\n"));
  r = run(dir, {"check", file});
  EXPECT_EQ(r.status, 0) << r.out;
  writefile(file, worked_example() + "\r\nstray\r\n");
  r = run(dir, {"check", file});
  EXPECT_EQ(r.out, file + ":21: 1 line after the last record, ignored\n");
  writefile(file, worked_example("\r\n", 0, "2"));
  r = run(dir, {"check", file});
  EXPECT_EQ(r.out, file + ":20: the file ends before the last record its counts announce\n");

  // A long line after the last record is ignored like any other line there:
  // the reader never gets to it.
  const std::string long_line(hokuva::max_line_length + 1, '7');
  writefile(file, worked_example() + long_line + "\r\nstray\r\n");
  r = run(dir, {"check", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("reading stops"), std::string::npos) << r.out;
  EXPECT_EQ(r.out, file + ":20: 1 line after the last record, ignored (line 20 is longer than 4096 bytes; the "
                          "lines after it are not looked at)\n");
  std::vector<hokuva::firework_t> show;
  // The library's reader accepts the same file, which confirms that the finding is about leftover
  // text and not about a show that cannot be read.
  EXPECT_TRUE(hokuva::load(file.c_str(), show));
  writefile(file, worked_example() + "stray\r\n\r\n" + long_line);
  r = run(dir, {"check", file});
  EXPECT_EQ(r.out, file + ":20: 2 lines after the last record, ignored (line 22 is longer than 4096 bytes; the "
                          "lines after it are not looked at)\n");
  // Inside the records it still ends the read.
  writefile(file, worked_example("\r\n", 5, long_line.c_str()));
  r = run(dir, {"check", file});
  EXPECT_EQ(r.out, file + ":6: a line longer than 4096 bytes: reading stops here\n");
}

// A show "file" without line ends ends every command that reads it at its
// first line, in an address space far too small to hold it (but for the
// shadow memory of an address-sanitizer build, which needs more).
TEST(ShowTool, AFileWithoutLineEndsEndsEveryCommandAtLineOne) {
  const auto dir = testdir();
  const std::string tool = test_support::shell_quote(HOKUVA_BIN_DIR "/hokuva-show");
  const std::string out = (dir / "out.txt").string();
  writefile(out, "precious");
  for (const std::string& command : {std::string("stats /dev/zero"), "convert /dev/zero " + test_support::shell_quote(out),
                                     std::string("check /dev/zero")}) {
    SCOPED_TRACE(command);
    // ulimit -v counts in units of 1024 bytes, so the limit is a little under 200 MiB. It is set
    // in the shell and inherited, and exec then puts the tool in the shell's place, so the status
    // is the tool's own.
    const std::string cap = show_test::under_address_sanitizer ? "exec " : "ulimit -v 200000; exec ";
    const run_t r = shell(dir, cap + tool + " " + command);
    EXPECT_EQ(r.status, 1) << r.err;
    // stats and convert report on standard error but check on standard output, so both are joined
    // before searching.
    const std::string said = r.err + r.out;
    EXPECT_TRUE(said.find("/dev/zero: is not a show file: reading stopped at line 1: the line is longer than 4096 bytes") !=
                    std::string::npos ||
                said.find("/dev/zero:1: a line longer than 4096 bytes") != std::string::npos)
        << said;
  }
  EXPECT_EQ(readfile(out), "precious");
}

// Convert onto a full disk: OUT keeps its old contents.
TEST(ShowTool, ConvertOntoAFullDiskLeavesTheOutputWhole) {
  const auto dir = testdir() / "disk";
  std::filesystem::create_directories(dir);
  // Mounting needs privileges that an ordinary user lacks, so without them the test is skipped and
  // not failed. The 64 KiB hold the worked example but not susuki, nine copies of which pass 50
  // MiB in the progress test below.
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the full-disk case is not run";
  const std::string out = (dir / "out.txt").string();
  writefile(out, worked_example());
  // Run from the parent folder so that the tool's working directory is not on the disk about to be
  // unmounted.
  const run_t r = run(dir.parent_path(), {"convert", "susuki", out});
  // The contents are read and the files counted before the unmount, after which they are gone. The
  // checks come after it, so a failing one cannot leave the disk mounted.
  const std::string after = readfile(out);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  umount2(dir.c_str(), MNT_DETACH);
  expect_failure(r, out);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_TRUE(after == worked_example());
  // out.txt is the one file expected; a second would be a partly written one that the failed
  // convert did not remove.
  EXPECT_EQ(files, 1u) << "the temporary file is left behind";
}

}  // namespace

namespace {

// Above 50 MB a read draws its progress on a terminal, and nowhere else.
TEST(ShowTool, BigFilesShowTheirProgressOnATerminalOnly) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is missing: no terminal to test with";
  const auto dir = testdir();
  std::vector<hokuva::firework_t> one, big;
  hokuva::makesusuki(one);
  // The builder runs once and its shells are appended nine times, enough to pass the size at which
  // progress is drawn.
  for (int i = 0; i < 9; ++i) big.insert(big.end(), one.begin(), one.end());
  const std::string file = (dir / "big.txt").string();
  ASSERT_TRUE(hokuva::save(file.c_str(), big));
  // Makes sure the file really is past the limit, here 50 times 2^20 bytes. If the builder's
  // output shrank, the missing progress would otherwise look like a fault of the tool.
  ASSERT_GT(std::filesystem::file_size(file), 50u << 20);
  const std::string tool = test_support::shell_quote(HOKUVA_BIN_DIR "/hokuva-show");
  // script gives the command a terminal, -e passes on its exit status, and the final /dev/null
  // discards the recording. The inner redirection hides the statistics, so what reaches
  // on_terminal.out is what the tool wrote to the terminal on standard error. The path is quoted
  // once for the inner shell, and the whole command again for the outer one.
  const run_t on_terminal =
      shell(dir, "script -qec " + test_support::shell_quote(tool + " stats " + test_support::shell_quote(file) +
                                                            " >/dev/null") + " /dev/null");
  EXPECT_EQ(on_terminal.status, 0) << on_terminal.err;
  EXPECT_NE(on_terminal.out.find("] 100 %"), std::string::npos) << on_terminal.out.substr(0, 200);
  const run_t redirected = run(dir, {"stats", file});
  EXPECT_EQ(redirected.status, 0);
  // Here standard error is captured instead of going to a terminal, so the same large file must
  // produce no progress at all.
  EXPECT_EQ(redirected.err, "");
}

}  // namespace
