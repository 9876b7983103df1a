/*
 * Holds the text show file to its format: the bytes save writes, the lines load accepts, and what
 * both do with bad input or an unusable path. Many tests take the text of one worked example,
 * often with a single line replaced, load it and compare the result with the same shell built in
 * code. That comparison first sends the expected values through the printf formats, so the
 * rounding of the file passes while a larger change fails. Counts that claim more records than the
 * file holds are loaded in child processes, which answer by exit code.
 */
#include "hokuva/show/loadsave.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <new>
#include <limits>
#include <string>

#include "hokuva/show/sample.h"
#include "libgr/constants.h"
#include "show_files.h"



namespace {

using hokuva::firework_t;
using show_test::readfile;
using show_test::testdir;
using show_test::worked_example;
using show_test::writefile;

// The shell that the text of worked_example() describes, so the two must change together. The
// launch time is not set here and stays 0 from the value initialisation. There is one shell, one
// group, one layer and one ramp, so every count line of the text means 1.
std::vector<firework_t> worked_example_show() {
  firework_t shell{};
  shell.position = libgr::origin;
  shell.velocity = {0, 0, 20};
  shell.bursttime = 2;
  shell.size = 250;
  shell.drag = 0.95f;
  shell.color = libgr::white;
  shell.fires.push_back(
      {{0, 0, 1}, 25, {{0, 25, 0.95f, {{10, {0.82f, 0.82f, 0.82f, 1}, {0.75f, 0.75f, 0.75f, 1}}}}}});
  return {shell};
}

// What a value becomes after a trip through its format, by C's own printf.
float through(const char* format, float v) {
  // Large enough for any finite float: the greatest one under %f takes a sign, 39 digits, the
  // point and six decimals, 47 characters in all.
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(v));
  return static_cast<float>(std::strtod(text, nullptr));
}
// Six significant digits survive: 1.23456789 comes back as 1.23457 and 1234567 as 1.23457e+06.
float number_trip(float v) { return through("%g", v); }
// Six digits after the point survive, whatever the size of the value: 0.0000004 comes back as 0,
// while 1000 comes back whole.
float typed_trip(float v) { return through("%f", v); }

// Colours have four parts named r, g, b and a, which the template below cannot read. For a colour
// this plain function is preferred over the template.
void expect_trip(const libgr::color3a_t& got, const libgr::color3a_t& v) {
  ASSERT_EQ(got, (libgr::color3a_t{typed_trip(v.r), typed_trip(v.g), typed_trip(v.b), typed_trip(v.a)}));
}
// Serves positions and directions alike, as both have x, y and z. Got and expected must be of the
// same type.
template <class T>
void expect_trip(const T& got, const T& v) {
  ASSERT_EQ(got, (T{typed_trip(v.x), typed_trip(v.y), typed_trip(v.z)}));
}

// Loaded equals saved at every level, up to the precision of the formats.
void expect_same_show(const std::vector<firework_t>& got, const std::vector<firework_t>& saved) {
  // A failed ASSERT returns from this function, so each size check also keeps the loop after it
  // from indexing past the end of the shorter list.
  ASSERT_EQ(got.size(), saved.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const firework_t& a = got[i];
    const firework_t& b = saved[i];
    // The flags are not compared with those of the saved shell: a loaded shell must be neither
    // launched nor exploded, whatever its memory held before.
    ASSERT_FALSE(a.launched || a.exploded);
    ASSERT_EQ(a.launchtime, number_trip(b.launchtime));
    expect_trip(a.position, b.position);
    expect_trip(a.velocity, b.velocity);
    ASSERT_EQ(a.bursttime, number_trip(b.bursttime));
    ASSERT_EQ(a.size, number_trip(b.size));
    ASSERT_EQ(a.drag, number_trip(b.drag));
    expect_trip(a.color, b.color);
    ASSERT_EQ(a.fires.size(), b.fires.size());
    for (std::size_t g = 0; g < a.fires.size(); ++g) {
      expect_trip(a.fires[g].direction, b.fires[g].direction);
      ASSERT_EQ(a.fires[g].speed, number_trip(b.fires[g].speed));
      ASSERT_EQ(a.fires[g].powders.size(), b.fires[g].powders.size());
      for (std::size_t k = 0; k < a.fires[g].powders.size(); ++k) {
        const hokuva::powder_t& p = a.fires[g].powders[k];
        const hokuva::powder_t& q = b.fires[g].powders[k];
        ASSERT_EQ(p.delay, number_trip(q.delay));
        ASSERT_EQ(p.size, number_trip(q.size));
        ASSERT_EQ(p.drag, number_trip(q.drag));
        ASSERT_EQ(p.films.size(), q.films.size());
        for (std::size_t r = 0; r < p.films.size(); ++r) {
          ASSERT_EQ(p.films[r].duration, number_trip(q.films[r].duration));
          expect_trip(p.films[r].from, q.films[r].from);
          expect_trip(p.films[r].to, q.films[r].to);
        }
      }
    }
  }
}

// Checks the two directions apart: the bytes against the text, then the loaded show against the
// shell built in code. A save and a load that shared the same mistake would pass a round trip
// alone.
TEST(ShowFile, WorkedExampleIsSavedByteForByteAndLoadsBack) {
  const auto path = testdir() / "example.txt";
  ASSERT_TRUE(hokuva::save(path.c_str(), worked_example_show()));
  const std::string bytes = readfile(path);
  EXPECT_EQ(bytes, worked_example());
  // One line end for each line: the shell count, seven shell fields, the group count, two group
  // fields, the layer count, three layer fields, the ramp count and three ramp fields make 19.
  std::size_t crlf = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++crlf;
  EXPECT_EQ(crlf, 19u);

  std::vector<firework_t> show;
  ASSERT_TRUE(hokuva::load(path.c_str(), show));
  expect_same_show(show, worked_example_show());
}

TEST(ShowFile, EmptyShowIsOneLine) {
  const auto path = testdir() / "empty.txt";
  ASSERT_TRUE(hokuva::save(path.c_str(), {}));
  EXPECT_EQ(readfile(path), "0\r\n");
  // Starts with a shell in the list, so the test fails if load merely adds nothing instead of
  // emptying it.
  std::vector<firework_t> show = worked_example_show();
  EXPECT_TRUE(hokuva::load(path.c_str(), show));
  EXPECT_TRUE(show.empty());
}

TEST(ShowFile, EveryBuiltInShowSurvivesSaveAndLoad) {
  struct builtin_t {
    const char* name;
    void (*build)(std::vector<firework_t>&);
  };
  // The arguments of makesimple have more digits than the formats keep: 1.23456789 is written as
  // 1.23457 by %g, and 0.0000004 as 0.000000 by %f.
  const builtin_t builtins[] = {
      {"susuki", hokuva::makesusuki},
      {"simple", [](std::vector<firework_t>& s) { hokuva::makesimple(s, 1.23456789f, {0.0000004f, 0.3f, 1, 1}); }},
      {"blink", hokuva::makeblink},
      {"single", hokuva::makesingle},
      {"random", hokuva::makerandom},
      {"miniexhibition", hokuva::makeminiexhibition},
  };
  const auto dir = testdir();
  for (const builtin_t& b : builtins) {
    SCOPED_TRACE(b.name);
    std::vector<firework_t> saved;
    b.build(saved);
    const auto path = dir / (std::string(b.name) + ".txt");
    ASSERT_TRUE(hokuva::save(path.c_str(), saved));
    std::vector<firework_t> loaded;
    ASSERT_TRUE(hokuva::load(path.c_str(), loaded));
    expect_same_show(loaded, saved);
  }
}

TEST(ShowFile, PrecisionOfTheFormats) {
  std::vector<firework_t> show(1);
  show[0].launchtime = 0.0675f;
  show[0].bursttime = 1.23456789f;
  show[0].size = 1e-05f;
  show[0].drag = 1234567.0f;
  show[0].position = {0.0000004f, -2.5f, 1000.0f};
  const auto path = testdir() / "precision.txt";
  ASSERT_TRUE(hokuva::save(path.c_str(), show));
  const std::string bytes = readfile(path);
  // Each search text starts and ends with a line end, so whole lines must match. There are two
  // searches because the velocity line stands between the position and the burst time.
  EXPECT_NE(bytes.find("\r\n0.0675\r\npos3(0.000000, -2.500000, 1000.000000)\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\n1.23457\r\n1e-05\r\n1.23457e+06\r\n"), std::string::npos) << bytes;
  std::vector<firework_t> loaded;
  ASSERT_TRUE(hokuva::load(path.c_str(), loaded));
  EXPECT_EQ(loaded[0].launchtime, 0.0675f);
  EXPECT_EQ(loaded[0].bursttime, 1.23457f);
  // The x of 0.0000004 was written as 0.000000, so it is lost altogether and not just rounded.
  EXPECT_EQ(loaded[0].position.x, 0.0f);
}

// Follows strtoul with a 32-bit result, even where unsigned long has 64 bits. A minus sign wraps,
// so -4294967295 gives 4294967296 - 4294967295 = 1. A number beyond the range gives 4294967295
// with either sign. A leading 0 means octal, so 08 stops at the 8 and gives 0, and text without a
// number gives 0.
TEST(ShowFile, CountsReadAsThirtyTwoBitStrtoul) {
  struct case_t {
    const char* line;
    std::uint32_t count;
  };
  const case_t cases[] = {
      {"0", 0},           {"7\r", 7},           {"  12", 12},         {"+5", 5},
      {"0x1F", 31},       {"0X10", 16},         {"017", 15},          {"08", 0},
      {"0x", 0},          {"-1", 4294967295u},  {"-2", 4294967294u},  {"-4294967295", 1},
      {"4294967295", 4294967295u},              {"4294967296", 4294967295u},
      {"99999999999", 4294967295u},             {"-99999999999", 4294967295u},
      {"0xffffffff", 4294967295u},              {"123456789012345678901234567890", 4294967295u},
      {"", 0},            {"abc", 0},           {"--1", 0},           {"- 1", 0},
  };
  for (const case_t& c : cases) EXPECT_EQ(hokuva::readcount(c.line), c.count) << '"' << c.line << '"';
}

// A carriage return left at the end of the line does not disturb the number. Values too large for
// a float become an infinity of the same sign, and a line without a number reads as 0.
TEST(ShowFile, NumbersReadAsFloatsWithInfinityBeyondTheRange) {
  const float inf = std::numeric_limits<float>::infinity();
  struct case_t {
    const char* line;
    float value;
  };
  const case_t cases[] = {
      {"0.5", 0.5f}, {"-2.25\r", -2.25f}, {"1e-05", 1e-05f}, {"abc", 0.0f}, {"", 0.0f},
      {"3.4028234e38", std::numeric_limits<float>::max()}, {"1e39", inf}, {"-1e39", -inf}, {"inf", inf},
  };
  for (const case_t& c : cases) EXPECT_EQ(hokuva::readnumber(c.line), c.value) << '"' << c.line << '"';
}

TEST(ShowFile, LineFeedOnlyFileLoadsLikeCarriageReturnFile) {
  const auto dir = testdir();
  writefile(dir / "lf.txt", worked_example("\n"));
  std::vector<firework_t> show;
  ASSERT_TRUE(hokuva::load((dir / "lf.txt").c_str(), show));
  expect_same_show(show, worked_example_show());

  // The last line may lack its line end; lines after the last are ignored.
  std::string text = worked_example();
  // Two characters less removes just the final carriage return and line feed.
  writefile(dir / "nolast.txt", text.substr(0, text.size() - 2));
  writefile(dir / "extra.txt", text + "garbage\r\n1\r\n");
  for (const char* name : {"nolast.txt", "extra.txt"}) {
    std::vector<firework_t> s;
    EXPECT_TRUE(hokuva::load((dir / name).c_str(), s)) << name;
    expect_same_show(s, worked_example_show());
  }
}

// Sets the process locale to one that writes decimals with a comma.
class CommaLocale : public ::testing::Test {
 protected:
  // Constructing a named locale throws runtime_error when the system lacks it. FAIL then leaves
  // SetUp with a fatal failure, and the test body is not run.
  void SetUp() override {
    try {
      m_previous = std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
      FAIL() << "the de_DE.UTF-8 locale is missing: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
    }
    // The C functions such as snprintf and strtod follow this locale, while C++ streams take the
    // global std::locale when they are constructed. Both are set, so that either way of formatting
    // would show a comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    m_set = true;
  }
  // Runs even after SetUp has failed, so m_set tells whether there is a locale to put back.
  // Without the restoring, later tests in this process would format their numbers with commas.
  void TearDown() override {
    if (!m_set) return;
    std::locale::global(m_previous);
    std::setlocale(LC_ALL, "C");
  }
  std::locale m_previous;
  bool m_set = false;
};

TEST_F(CommaLocale, NumbersKeepTheFullStop) {
  // Proves that the comma is in force before the file is touched. Under it a plain strtod would
  // stop at the full stop and read 0.95 as 0.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the locale does not write commas; the test would prove nothing";
  const auto dir = testdir();
  writefile(dir / "example.txt", worked_example());
  std::vector<firework_t> show;
  ASSERT_TRUE(hokuva::load((dir / "example.txt").c_str(), show));
  EXPECT_EQ(show[0].drag, 0.95f);
  EXPECT_EQ(show[0].fires[0].powders[0].films[0].from.r, 0.82f);
  ASSERT_TRUE(hokuva::save((dir / "again.txt").c_str(), show));
  EXPECT_EQ(readfile(dir / "again.txt"), worked_example());
}

// The list starts larger than the file at every level, with 3 shells, 5 groups, 4 layers and 3
// ramps against one of each, and with both flags set. Leftover records, values or flags all fail
// the comparison.
TEST(ShowFile, LoadingOverwritesAndResizesLongerLists) {
  std::vector<firework_t> show(3);
  for (firework_t& s : show) {
    s.launched = s.exploded = true;
    s.launchtime = 99;
    s.fires.resize(5);
    for (hokuva::fire_t& g : s.fires) {
      g.powders.resize(4);
      for (hokuva::powder_t& p : g.powders) p.films.resize(3, {7, libgr::black, libgr::black});
    }
  }
  const auto path = testdir() / "example.txt";
  writefile(path, worked_example());
  ASSERT_TRUE(hokuva::load(path.c_str(), show));
  expect_same_show(show, worked_example_show());
}

// The count line promises two shells but the text holds one. Load returns false, yet keeps the
// first shell whole and leaves a second one of zeros, begun where the file ended. The flag set
// beforehand must be cleared on the shell that was read.
TEST(ShowFile, TruncatedFileKeepsWhatWasRead) {
  const auto path = testdir() / "two.txt";
  writefile(path, worked_example("\r\n", 0, "2"));
  std::vector<firework_t> show(1);
  show[0].launched = true;
  EXPECT_FALSE(hokuva::load(path.c_str(), show));
  ASSERT_EQ(show.size(), 2u);
  expect_same_show({show[0]}, worked_example_show());
  const firework_t& second = show[1];
  EXPECT_FALSE(second.launched || second.exploded);
  EXPECT_EQ(second.launchtime, 0.0f);
  EXPECT_EQ(second.bursttime, 0.0f);
  EXPECT_EQ(second.size, 0.0f);
  EXPECT_EQ(second.drag, 0.0f);
  EXPECT_EQ(second.color, (libgr::color3a_t{0, 0, 0, 0}));
  EXPECT_TRUE(second.fires.empty());
}

TEST(ShowFile, LenientLines) {
  struct case_t {
    int line;
    const char* text;
    bool ok;
  };
  // Lines count from 0: 1 is the launch time, 8 the group count, 15 the ramp count.
  const case_t cases[] = {
      {1, "abc", true},     // a number line without a number reads as 0
      {0, "0x1", true},     // hexadecimal count
      {0, "01", true},      // octal count
      {8, "0x01", true},
      {15, "1 ramp", true}, // the count ends where the digits end
      {8, "0x2", false},    // more groups than the file holds
  };
  const auto dir = testdir();
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(c.line + 1) + ": " + c.text);
    writefile(dir / "case.txt", worked_example("\r\n", c.line, c.text));
    std::vector<firework_t> show;
    EXPECT_EQ(hokuva::load((dir / "case.txt").c_str(), show), c.ok);
    // Holds for the failing case too: a group count that is too large makes load return false but
    // does not discard the shell.
    ASSERT_EQ(show.size(), 1u);
    if (c.line == 1) {
      EXPECT_EQ(show[0].launchtime, 0.0f);
    } else if (c.ok) {
      expect_same_show(show, worked_example_show());
    }
  }
}

TEST(ShowFile, MalformedTypedLineReadsAsZero) {
  const auto path = testdir() / "typed.txt";
  writefile(path, worked_example("\r\n", 3, "dir3 0 0 20"));
  std::vector<firework_t> show;
  EXPECT_TRUE(hokuva::load(path.c_str(), show));
  ASSERT_EQ(show.size(), 1u);
  EXPECT_EQ(show[0].velocity, (libgr::direction3_t{0, 0, 0}));
  // The drag comes after the bad line and keeps its value, because plain number lines are read
  // apart from the typed ones. The speed below shows the same one level down.
  EXPECT_EQ(show[0].drag, 0.95f);
  // The typed stream stays failed: the later typed values read as zeros too.
  EXPECT_EQ(show[0].color, (libgr::color3a_t{0, 0, 0, 0}));
  EXPECT_EQ(show[0].fires[0].speed, 25.0f);
}

// Hostile counts at every level, each loaded in a child whose address space
// is capped, so a reader that trusts the count dies instead of the machine.
TEST(ShowFile, HostileCountsNeitherAllocateNorCrash) {
  // As readcount takes them, the first three all become 4294967295; the last fits in 32 bits and
  // stays 4000000000.
  const char* counts[] = {"-1", "0xffffffff", "99999999999", "4000000000"};
  const int count_lines[] = {0, 8, 11, 15};  // shells, groups, layers, ramps
  const auto dir = testdir();
  for (const char* count : counts) {
    for (int line : count_lines) {
      SCOPED_TRACE(std::string(count) + " on line " + std::to_string(line + 1));
      const auto path = dir / "hostile.txt";
      writefile(path, worked_example("\r\n", line, count));
      // The cap on the address space and a possible crash stay in the child. Its test assertions
      // would not reach the parent's results, so it reports by exit code.
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
#if !HOKUVA_TEST_UNDER_ASAN
        // AddressSanitizer's shadow memory needs more address space than
        // this; under it the capacity check below stands alone.
        const rlimit cap{1u << 30, 1u << 30};
        // One GiB cannot hold four billion records of even one byte, so reserving by the claimed
        // count throws bad_alloc, which becomes code 2.
        setrlimit(RLIMIT_AS, &cap);
#endif
        int code = 0;
        try {
          std::vector<firework_t> show;
          const bool ok = hokuva::load(path.c_str(), show);
          // Capacity is counted as well as size, since a large reserve leaves the size small. The
          // expected result needs at least 5 records, two at the damaged level and one at each of
          // the others; the limit of 16 leaves room for a vector's growth.
          std::size_t capacity = show.capacity();
          for (const firework_t& s : show) {
            capacity += s.fires.capacity();
            for (const hokuva::fire_t& g : s.fires) {
              capacity += g.powders.capacity();
              for (const hokuva::powder_t& p : g.powders) capacity += p.films.capacity();
            }
          }
          // Two records where the count is: the one the file holds and one
          // read from past its end.
          const bool two = line == 0    ? show.size() == 2
                           : line == 8  ? show[0].fires.size() == 2
                           : line == 11 ? show[0].fires[0].powders.size() == 2
                                        : show[0].fires[0].powders[0].films.size() == 2;
          // The first check that fails decides the code, and 0 means that all three held.
          if (ok) code = 3;
          else if (!two) code = 4;
          else if (capacity > 16) code = 5;
        } catch (const std::bad_alloc&) {
          code = 2;
        }
        // Leaves without the exit handlers and without flushing output buffers copied from the
        // parent, and keeps the child from going on with the parent's tests.
        _exit(code);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 0) << "2 bad_alloc, 3 load returned true, 4 wrong sizes, 5 capacity";
    }
  }
}

TEST(ShowFile, MissingFileLeavesTheShowAlone) {
  const auto dir = testdir();
  std::vector<firework_t> show = worked_example_show();
  // Marks the shell: load clears this flag on a shell it reads, so finding it still set shows that
  // the failed load did not touch the show.
  show[0].launched = true;
  EXPECT_FALSE(hokuva::load((dir / "missing.txt").c_str(), show));
  ASSERT_EQ(show.size(), 1u);
  EXPECT_TRUE(show[0].launched);
  // A folder opens as a file but cannot be read.
  EXPECT_FALSE(hokuva::load(dir.c_str(), show));
  ASSERT_EQ(show.size(), 1u);
  EXPECT_TRUE(show[0].launched);
  // Save fails when the folder is absent and must not create any part of the path.
  EXPECT_FALSE(hokuva::save((dir / "no" / "such" / "folder.txt").c_str(), show));
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// /dev/full opens for writing but fails every write, as a full disk does.
TEST(ShowFile, SaveReportsLinesThatCannotBeWritten) {
  // Without this device save could fail for another reason, such as being unable to create a file
  // there, and the test would pass without a failed write.
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  EXPECT_FALSE(hokuva::save("/dev/full", worked_example_show()));
  // An empty show is just three bytes, which a buffered stream may hold until it is flushed or
  // closed, so the failure may appear only at that point.
  EXPECT_FALSE(hokuva::save("/dev/full", {}));
}

// The old file is far longer than the new three bytes. Writing over it without truncating would
// leave 9997 old characters behind them.
TEST(ShowFile, SaveReplacesAnExistingFile) {
  const auto path = testdir() / "old.txt";
  writefile(path, std::string(10000, 'x'));
  ASSERT_TRUE(hokuva::save(path.c_str(), {}));
  EXPECT_EQ(readfile(path), "0\r\n");
}

}  // namespace
