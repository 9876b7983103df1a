// The block reader and the buffered writer against the line-by-line
// reference: the same show from every file, the same bytes from every show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show_reference/loadsave_reference.h"
#include "hokuva/show/sample.h"
#include "random_show_text.h"
#include "show_compare.h"
#include "show_files.h"

namespace {

using hokuva::firework_t;
using show_test::first_difference;
using show_test::readfile;
using show_test::testdir;
using show_test::worked_example;
using show_test::writefile;

// Runs the same input through load and save and through load_reference and save_reference, and
// requires equal results. The input comes from the built-in shows, from the worked example cut
// short or altered in one line, and from generators with fixed seeds. File reading is mostly
// compared in expect_same_reading, which checks the return values and the lists left behind, after
// a failure as well as after a success. The writers are compared byte for byte, and the file they
// agree on is then read back by both readers. Further tests cover input from a pipe, the line
// reported when reading stops, and rounding at the top of the float range.
struct built_in_t {
  const char* name;
  void (*build)(std::vector<firework_t>&);
};
// makesimple takes a speed and a colour besides the list, so a lambda fixes them. It captures
// nothing, which is what lets it convert to the plain function pointer in built_in_t.
const built_in_t built_ins[] = {
    {"susuki", hokuva::makesusuki},
    {"simple", [](std::vector<firework_t>& s) { hokuva::makesimple(s, 1.23456789f, {0.0000004f, 0.3f, 1, 1}); }},
    {"blink", hokuva::makeblink},
    {"single", hokuva::makesingle},
    {"random", hokuva::makerandom},
    {"miniexhibition", hokuva::makeminiexhibition},
};

// A list with more of everything than the files, to be overwritten.
std::vector<firework_t> crowded_show() {
  // The sizes multiply to 4 shells, 16 fires, 48 powders and 144 films. The odd values matter: a
  // field that one reader resets and the other leaves alone shows up as a difference, which an
  // empty starting list would hide.
  std::vector<firework_t> show(4);
  for (firework_t& s : show) {
    s.launched = s.exploded = true;
    s.launchtime = 99;
    s.color = {0.5f, 0.5f, 0.5f, 0.5f};
    s.fires.resize(4);
    for (hokuva::fire_t& g : s.fires) {
      g.speed = 7;
      g.powders.resize(3);
      for (hokuva::powder_t& p : g.powders) p.films.resize(3, {7, {1, 1, 1, 1}, {1, 1, 1, 1}});
    }
  }
  return show;
}

// Both readers on one file, into an empty list and into a crowded one. A
// line beyond the length bound is the one place they part: the reference
// reads it, the block reader refuses the file there.
void expect_same_reading(const std::filesystem::path& path, const std::string& what) {
  // This first load is a probe that only finds out whether the block reader stops at an overlong
  // line; its list is thrown away.
  hokuva::load_report_t report;
  std::vector<firework_t> probe;
  if (!hokuva::load(path.c_str(), probe, report) &&
      report.outcome == hokuva::load_report_t::outcome_t::line_too_long) {
    std::vector<firework_t> reference;
    // For such a file the reference has to fail too, but the two lists are not compared.
    EXPECT_FALSE(hokuva::load_reference(path.c_str(), reference)) << what;
    return;
  }
  for (bool crowded : {false, true}) {
    std::vector<firework_t> fast = crowded ? crowded_show() : std::vector<firework_t>{};
    // Copied before either load runs, so both readers start from equal lists and any later
    // difference comes from the reading.
    std::vector<firework_t> reference = fast;
    const bool fast_ok = hokuva::load(path.c_str(), fast);
    const bool reference_ok = hokuva::load_reference(path.c_str(), reference);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // file. That is why the message has to say which input it was.
    ASSERT_EQ(fast_ok, reference_ok) << what << (crowded ? " (crowded)" : "");
    // Compared even when both loads failed, so a broken file must leave the same partial show
    // behind in both lists.
    ASSERT_EQ(first_difference(fast, reference), "") << what << (crowded ? " (crowded)" : "");
  }
}

// Line ends become visible escapes before the text is cut, so the limit of 200 counts escaped
// characters: "1\r\n" takes five of them.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

TEST(ShowReader, ReadsEveryBuiltInShowAsTheReferenceDoesAndWritesTheSameBytes) {
  const auto dir = testdir();
  for (const built_in_t& b : built_ins) {
    SCOPED_TRACE(b.name);
    std::vector<firework_t> show;
    b.build(show);
    const auto fast = dir / (std::string(b.name) + ".txt");
    const auto reference = dir / (std::string(b.name) + ".ref.txt");
    ASSERT_TRUE(hokuva::save(fast.c_str(), show));
    ASSERT_TRUE(hokuva::save_reference(reference.c_str(), show));
    // The comparison sits inside ASSERT_TRUE so that a mismatch does not print two whole files, as
    // ASSERT_EQ would.
    ASSERT_TRUE(readfile(fast) == readfile(reference));
    expect_same_reading(fast, b.name);
  }
}

TEST(ShowReader, ReadsTheWorkedExampleWithEveryLineEndAndEveryCutAsTheReferenceDoes) {
  const auto dir = testdir();
  const auto path = dir / "cut.txt";
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    const std::string text = worked_example(eol);
    // The bound is inclusive: length 0 gives the empty file and text.size() the whole one. With
    // "\r\n" some cuts also fall between the two characters of a line end.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      writefile(path, text.substr(0, length));
      expect_same_reading(path, printable(text.substr(0, length)));
    }
  }
}

// Every line of the worked example replaced in turn by each odd text.
TEST(ShowReader, ReadsOddLinesInEveryPlaceAsTheReferenceDoes) {
  // Many of these sit on a limit. 4294967296 is 2^32, one more than a 32-bit count holds; 1e39 is
  // too large for a float, 1e-46 rounds to zero as a float, and 1e-400 is too small even for a
  // double. In the last two colours the first value is the largest float, then 2^128, the first
  // power of two past it.
  const char* const odd[] = {
      "", " ", "abc", "0x1", "01", "08", "0x", "-1", "+5", "4294967296", "99999999999", "1 ramp", "2", "0.5x",
      "+0.95", " 0.95", ".5", "5.", "-.5", "1e", "1e+", "1e-5", "1E5", "0x1p-2", "inf", "-INF", "nan", "1e39",
      "-1e39", "3.40282347e+38", "3.4028235677973366e38", "3.4028235677973362e38", "1e-46", "1e-400", "-0",
      "00000000000000000000000000000000000000000012.5", "123456789012345678901234567890",
      "dir3 0 0 20", "dir3(0, 0, 20", "dir3(0, 0, 20 )", "dir3( 1,2 ,3)", "dir3(1;2;3)", "xyz(1, 2, 3)",
      "pos3 (1, 2, 3)", "col3a(1, 0.5, 0, 1)", "col3a(1.000000, 0.500000, 0.000000)", "col3a(a, b, c, d)",
      "pos3(1e39, 0, 0)", "pos3(+1, -2, 3)", "pos3(1.5e2, .5, 5.)", "pos3(nan, inf, 0)", "pos3(0.000000, 0.000000, 0.000000) tail",
      "\tpos3(1, 2, 3)", "pos3(1, 2, 3)\r", "col3a(0.820000, 0.820000, 0.820000, 1.000000)\r\r",
      "col3a(340282346638528859811704183484516925440.000000, 0, 0, 1)",
      "col3a(340282366920938463463374607431768211456.000000, 0, 0, 1)",
  };
  const auto dir = testdir();
  const auto path = dir / "odd.txt";
  // The worked example has 19 lines, numbered from 0 here and from 1 in the message. A longer
  // example needs a larger bound, or its last lines go untested.
  for (int line = 0; line < 19; ++line) {
    for (const char* text : odd) {
      for (const char* eol : {"\r\n", "\n"}) {
        writefile(path, worked_example(eol, line, text));
        expect_same_reading(path, "line " + std::to_string(line + 1) + ": " + printable(text));
      }
    }
  }
}

TEST(ShowReader, ReadsRandomFilesAsTheReferenceDoes) {
  const auto dir = testdir();
  const auto path = dir / "random.txt";
  for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
    // Each seed gives its own generator, so a seed named in a failure message can be run alone to
    // get that text back.
    show_test::random_show_text generator(seed);
    const std::string text = generator.text();
    writefile(path, text);
    expect_same_reading(path, "seed " + std::to_string(seed) + ": " + printable(text));
  }
}

// Shows of any float bits, NaNs, infinities and subnormals included.
TEST(ShowWriter, WritesTheReferenceBytesForAnyFloats) {
  // The fixed seed repeats the same sequence of raw numbers on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(7);
  auto any = [&rng]() -> float {
    switch (rng() % 6) {
      case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      case 1: return std::uniform_real_distribution<float>(-1, 1)(rng);
      // The remainder is cast to int before 150 is taken off, since unsigned arithmetic would
      // wrap. The exponent runs from -150 to 149: 2^-150 rounds to zero, and 2^128 and up become
      // infinity.
      case 2: return std::ldexp(1.0f, static_cast<int>(rng() % 300) - 150);
      case 3: return static_cast<float>(rng() % 1000) / 8.0f;
      case 4: return -0.0f;
      default: return std::uniform_real_distribution<float>(-3e38f, 3e38f)(rng);
    }
  };
  const auto dir = testdir();
  for (int round = 0; round < 40; ++round) {
    // One to three shells, while the lists inside may come out empty (0 to 3 fires, 0 to 3
    // powders, 0 to 2 films), so counts of zero are written and read back too.
    std::vector<firework_t> show(1 + rng() % 3);
    for (firework_t& s : show) {
      s.launchtime = any();
      s.position = {any(), any(), any()};
      s.velocity = {any(), any(), any()};
      s.bursttime = any();
      s.size = any();
      s.drag = any();
      s.color = {any(), any(), any(), any()};
      s.fires.resize(rng() % 4);
      for (hokuva::fire_t& g : s.fires) {
        g.direction = {any(), any(), any()};
        g.speed = any();
        g.powders.resize(rng() % 4);
        for (hokuva::powder_t& p : g.powders) {
          p.delay = any();
          p.size = any();
          p.drag = any();
          p.films.resize(rng() % 3);
          // Values in a braced list are evaluated from left to right, so the order in which the
          // generator is used is fixed; ordinary function arguments would not promise that.
          for (hokuva::film_t& r : p.films) r = {any(), {any(), any(), any(), any()}, {any(), any(), any(), any()}};
        }
      }
    }
    ASSERT_TRUE(hokuva::save((dir / "fast.txt").c_str(), show));
    ASSERT_TRUE(hokuva::save_reference((dir / "reference.txt").c_str(), show));
    const std::string fast = readfile(dir / "fast.txt");
    const std::string reference = readfile(dir / "reference.txt");
    ASSERT_TRUE(fast == reference) << "round " << round << "\n" << printable(fast) << "\n" << printable(reference);
    expect_same_reading(dir / "fast.txt", "round " + std::to_string(round));
  }
}

// A pipe delivers the file in small pieces; the lines come out whole.
TEST(ShowReader, ReadsAPipeInSmallPieces) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = worked_example();
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size(); at += 3) {
      const std::size_t n = std::min<std::size_t>(3, text.size() - at);
      // A short or failed write ends the loop but not the thread, which still has to close its end
      // below.
      if (write(fds[1], text.data() + at, n) != static_cast<ssize_t>(n)) break;
    }
    // The reader sees end of file once the write end is closed; until then a read on the empty
    // pipe waits.
    close(fds[1]);
  });
  std::vector<firework_t> show;
  hokuva::load_report_t report;
  // EXPECT rather than ASSERT: returning here would destroy a thread that has not been joined, and
  // that ends the whole process.
  EXPECT_TRUE(hokuva::load_fd(fds[0], show, report));
  // Joined before the read end is closed, because writing to a pipe that nobody can read raises
  // SIGPIPE.
  writer.join();
  close(fds[0]);
  const auto path = testdir() / "example.txt";
  writefile(path, text);
  std::vector<firework_t> reference;
  ASSERT_TRUE(hokuva::load_reference(path.c_str(), reference));
  EXPECT_EQ(first_difference(show, reference), "");
}

TEST(ShowReader, ReportsTheLineWhereReadingStopped) {
  const auto dir = testdir();
  // One byte of "0" and max_line_length spaces make a line one byte over the bound; dropping the
  // last space gives a line exactly at it. The line end is not part of either.
  const std::string long_line = "0" + std::string(hokuva::max_line_length, ' ');
  const std::string longest_line = long_line.substr(0, hokuva::max_line_length);
  using outcome = hokuva::load_report_t::outcome_t;
  struct case_t {
    const char* name;
    std::string text;
    bool ok;
    outcome stop;
    std::uint64_t line;
  };
  const case_t cases[] = {
      {"whole", worked_example(), true, outcome::read, 0},
      {"two shells announced, one there", worked_example("\r\n", 0, "2"), false, outcome::ends_early, 20},
      {"cut after line 7", worked_example().substr(0, worked_example().find("col3a")), false, outcome::ends_early, 8},
      {"empty", "", false, outcome::ends_early, 1},
      {"the longest line allowed", worked_example("\n", 1, longest_line), true, outcome::read, 0},
      {"one byte longer", worked_example("\n", 1, long_line), false, outcome::line_too_long, 2},
      {"a long last line", worked_example("\n", 18, std::string(5000, 'x')), false, outcome::line_too_long, 19},
      {"carriage returns only", std::string(5000, '\r'), false, outcome::line_too_long, 1},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    writefile(dir / "case.txt", c.text);
    std::vector<firework_t> show;
    hokuva::load_report_t report;
    EXPECT_EQ(hokuva::load((dir / "case.txt").c_str(), show, report), c.ok);
    EXPECT_EQ(report.outcome, c.stop);
    EXPECT_EQ(report.line, c.line);
  }
  hokuva::load_report_t report;
  std::vector<firework_t> show;
  EXPECT_FALSE(hokuva::load((dir / "missing.txt").c_str(), show, report));
  EXPECT_EQ(report.outcome, outcome::cannot_open);
  // A folder exists, so the outcome differs from that of the missing file just above: cannot_read,
  // not cannot_open.
  EXPECT_FALSE(hokuva::load(dir.c_str(), show, report));
  EXPECT_EQ(report.outcome, outcome::cannot_read);
  EXPECT_EQ(hokuva::describe({outcome::ends_early, 20, 0}),
            "reading stopped at line 20: the file ends before the last record its counts announce");
}

TEST(ShowReader, NumbersThatRoundToTheLargestFloatReadAsIt) {
  const float max = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  struct case_t {
    const char* line;
    float value;
  };
  // The dividing point lies halfway between the largest float and 2^128, near
  // 3.40282356779733661e38. The value ending in 62e38 is just below it and gives max; the one
  // ending in 66e38 is just above and gives infinity. An exact tie goes to the even neighbour,
  // which is 2^128 and so infinity.
  const case_t cases[] = {
      {"3.40282347e+38", max},         {"-3.40282347e+38", -max},        {"3.4028235677973362e38", max},
      {"3.4028235677973366e38", inf},  {"-3.4028235677973366e38", -inf}, {"3.5e38", inf},
      // Rounded to double first, as strtod does, this one lands on the halfway point.
      {"340282356779733661637539395458142568447", inf},
  };
  for (const case_t& c : cases) EXPECT_EQ(hokuva::readnumber(c.line), c.value) << c.line;
}

}  // namespace

namespace {

// Many floats of every size through both writers, and the decimals they
// write (and others, near the halfway points of floats) through both readers.
TEST(ShowWriter, WritesTheReferenceBytesForAQuarterMillionFloats) {
  std::mt19937 rng(3);
  auto any = [&rng]() -> float {
    switch (rng() % 8) {
      case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      case 1: return std::uniform_real_distribution<float>(-1, 1)(rng);
      case 2: return std::ldexp(static_cast<float>(rng() % 4096), static_cast<int>(rng() % 60) - 40);
      case 3: return static_cast<float>(rng() % 2000000) / 1000.0f;
      // 16777217 is 2^24 + 1, and floats from there on are 2 apart, so the cast has to round:
      // 16777217 becomes 16777216.
      case 4: return static_cast<float>(16777217 + 2 * (rng() % 1000));  // halfway between floats
      case 5: return std::uniform_real_distribution<float>(-1e7f, 1e7f)(rng);
      case 6: return std::uniform_real_distribution<float>(0.0f, 1e-3f)(rng);
      default: return static_cast<float>(rng() % 1000000) * 1e-6f;
    }
  };
  std::vector<firework_t> show(1);
  show[0].fires.resize(1);
  // This reference points into show[0].fires[0], so show and fires must not be resized while it is
  // in use.
  std::vector<hokuva::powder_t>& layers = show[0].fires[0].powders;
  layers.resize(20000);
  for (hokuva::powder_t& p : layers) {
    // Twelve floats go into each powder: three of its own, one for the film and eight for the
    // film's two colours. 20000 powders make 240000 floats.
    p = {any(), any(), any(), {{any(), {any(), any(), any(), any()}, {any(), any(), any(), any()}}}};
  }
  const auto dir = testdir();
  ASSERT_TRUE(hokuva::save((dir / "fast.txt").c_str(), show));
  ASSERT_TRUE(hokuva::save_reference((dir / "reference.txt").c_str(), show));
  const std::string fast = readfile(dir / "fast.txt");
  const std::string reference = readfile(dir / "reference.txt");
  // The sizes have to match before std::mismatch runs, since it walks the reference for the full
  // length of the fast text and would run past the end of a shorter one.
  ASSERT_EQ(fast.size(), reference.size());
  const auto mismatch = std::mismatch(fast.begin(), fast.end(), reference.begin());
  ASSERT_TRUE(mismatch.first == fast.end()) << "first difference at byte " << (mismatch.first - fast.begin()) << ": "
                                            << printable(fast.substr(fast.rfind('\n', mismatch.first - fast.begin()), 80));
  expect_same_reading(dir / "fast.txt", "a quarter million floats");

  // Decimals with more digits than the writer gives, halfway points among them.
  std::string text = "1\r\n0\r\npos3(0, 0, 0)\r\ndir3(0, 0, 0)\r\n0\r\n0\r\n0\r\ncol3a(0, 0, 0, 0)\r\n1\r\n";
  text += "dir3(0, 0, 1)\r\n1\r\n20000\r\n";
  char line[160];
  for (int i = 0; i < 20000; ++i) {
    // A whole number of up to 26 bits times a power of two is exact in a double but can be two
    // bits too wide for a float, so many of these values need rounding when read.
    const double a = std::ldexp(static_cast<double>(rng() % (1u << 26)), static_cast<int>(rng() % 50) - 45);
    // Odd whole numbers from 16777217 to 16977215, each exactly between two floats. Printed below
    // with "%.0f.000000", they reach the readers as exact ties with six decimals.
    const double b = static_cast<double>(16777217 + 2 * (rng() % 100000));
    std::snprintf(line, sizeof line, "%.*g\r\n%.12f\r\n%.17g\r\n1\r\n%.15g\r\ncol3a(%.9f, %.0f.000000, %.*f, %.3f)\r\n",
                  static_cast<int>(rng() % 20) + 1, a, a, b / 3, a * 7, a, b, static_cast<int>(rng() % 12), b / 7, a);
    text += line;
    text += "col3a(1.000000, 1.000000, 1.000000, 1.000000)\r\n";
  }
  writefile(dir / "decimals.txt", text);
  expect_same_reading(dir / "decimals.txt", "decimals");
}

}  // namespace
