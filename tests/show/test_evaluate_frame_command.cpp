// `hokuva-show frame SHOW T` run as a user runs it: its lines against the
// evaluation in this process, bit for bit, and against a double-precision
// peer written in Python from the damping and trail rules.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "hokuva/show/loadsave.h"
#include "test_evaluate_support.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using hokuva::primitive_t;

using run_t = test_support::program_run_t;
using test_support::read_file;

// One folder per test, since ctest runs the tests of this binary side by side.
fs::path workdir() {
  const fs::path dir = fs::current_path() / "evaluate_frame_command" /
                       testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  return dir;
}

run_t run(const std::string& program, const std::vector<std::string>& args) {
  return test_support::run_program(program, args, workdir());
}

run_t frame(const std::string& show, const std::string& t) {
  return run(HOKUVA_BIN_DIR "/hokuva-show", {"frame", show, t});
}

// Eight numbers per line; fails the test on any other shape.
std::vector<primitive_t> parse(const std::string& text) {
  std::vector<primitive_t> points;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    primitive_t p;
    char rest = 0;
    const int n = std::sscanf(line.c_str(), "%f %f %f %f %f %f %f %f %c", &p.position.x, &p.position.y,
                              &p.position.z, &p.size, &p.color.r, &p.color.g, &p.color.b, &p.color.a, &rest);
    EXPECT_EQ(n, 8) << line;
    points.push_back(p);
  }
  return points;
}

std::vector<primitive_t> evaluated(std::vector<hokuva::firework_t> show, float t) {
  show = evaluate_test::raised(show);
  std::vector<primitive_t> out;
  hokuva::evaluate_literal(show, t, out);
  return out;
}

TEST(EvaluateFrameCommand, PrintsTheViewersPointsOfABuiltInShow) {
  struct case_t {
    const char* name;
    void (*build)(std::vector<hokuva::firework_t>&);
    const char* t;
    float time;
  } cases[] = {
      {"susuki", hokuva::makesusuki, "3", 3.0f},
      {"susuki", hokuva::makesusuki, "0.5", 0.5f},
      {"susuki", hokuva::makesusuki, "11.5", 11.5f},
      {"single", hokuva::makesingle, "2.75", 2.75f},
      {"miniexhibition", hokuva::makeminiexhibition, "3.3", 3.3f},
      {"susuki", hokuva::makesusuki, "0", 0.0f},
      {"susuki", hokuva::makesusuki, "-1", -1.0f},
      {"susuki", hokuva::makesusuki, "13", 13.0f},
  };
  for (const case_t& c : cases) {
    const run_t r = frame(c.name, c.t);
    ASSERT_EQ(r.status, 0) << c.name << " " << c.t << ": " << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<hokuva::firework_t> show;
    c.build(show);
    const std::vector<primitive_t> expected = evaluated(show, c.time);
    EXPECT_TRUE(evaluate_test::same_bytes(parse(r.out), expected))
        << c.name << " at " << c.t << ": " << expected.size() << " points expected";
  }
}

TEST(EvaluateFrameCommand, ReadsAShowFile) {
  std::vector<hokuva::firework_t> show;
  hokuva::makeminiexhibition(show);
  show[2].launchtime = 0.75f;
  const fs::path path = workdir() / "mini.txt";
  ASSERT_TRUE(hokuva::save(path.c_str(), show));
  const run_t r = frame(path, "2.5");
  ASSERT_EQ(r.status, 0) << r.err;
  // The file keeps six decimals, so the reference is the show as read back.
  std::vector<hokuva::firework_t> read;
  ASSERT_TRUE(hokuva::load(path.c_str(), read));
  const std::vector<primitive_t> expected = evaluated(read, 2.5f);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(evaluate_test::same_bytes(parse(r.out), expected));
}

TEST(EvaluateFrameCommand, RefusesBadArguments) {
  const std::string missing = workdir() / "no such show.txt";
  // Arguments the command cannot take give status 2, a show that cannot be read 1.
  struct case_t {
    std::vector<std::string> args;
    std::string what;
    int status;
  } cases[] = {
      {{"frame", "susuki"}, "frame", 2},
      {{"frame", "susuki", "3", "4"}, "frame", 2},
      {{"frame", "susuki", "three"}, "three", 2},
      {{"frame", "susuki", "3s"}, "3s", 2},
      {{"frame", missing, "3"}, missing, 1},
  };
  for (const case_t& c : cases) {
    const run_t r = run(HOKUVA_BIN_DIR "/hokuva-show", c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("hokuva-show: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
  }
}

// The default show in double precision, from the rules as a show author
// reads them: a point thrown with velocity v for s seconds under drag d moves
// by (v + (0, 0, -9.8 s / 2)) s d^s; spark k of a star is due k/32 s after the
// burst, starts where the star body is then, and glows for 0.25 s.
const char* const default_show_peer = R"(
import math, sys
t = float(sys.argv[1])
def moved(p, v, s, d):
    k = s * d ** s
    return (p[0] + v[0] * k, p[1] + v[1] * k, p[2] + (v[2] - 4.9 * s) * k)
def mix(w, a, b):
    return tuple(w * x + (1 - w) * y for x, y in zip(a, b))
dirs = []
e = -90
while e < 90:
    a = -180
    while a < 180:
        ar, er = math.radians(a), math.radians(e)
        dirs.append((math.cos(ar) * math.cos(er), math.sin(ar) * math.cos(er), math.sin(er)))
        a += abs(e) + 10
    e += 10
launch = (0.0, 0.0, 1000.0)
if 0 < t <= 2:
    print(*moved(launch, (0, 0, 20), t, 0.95), 250, 1, 1, 1, 1)
elif t > 2:
    burst = moved(launch, (0, 0, 20), 2, 0.95)
    tb = t - 2
    for d in dirs:
        v = tuple(25 * c for c in d)
        if tb <= 10:
            print(*moved(burst, v, tb, 0.95), 25, *mix((10 - tb) / 10, (0.82,) * 3, (0.75,) * 3), 1)
        for k in range(1, 321):
            s = k / 32
            r = tb - s
            if 0 <= r <= 0.25:
                print(*moved(moved(burst, v, s, 0.95), v, r, 0.9), 12.5,
                      *mix((0.25 - r) / 0.25, (1, 0.75, 0.5), (0, 0, 0)), 1)
)";

TEST(EvaluateFrameCommand, AgreesWithADoublePrecisionPeerOnTheDefaultShow) {
  const fs::path script = workdir() / "default_show_peer.py";
  std::ofstream(script) << default_show_peer;
  // Times where no spark is within rounding of appearing or going out.
  for (const char* t : {"1.3", "2.01", "3.01", "6.6", "11.9", "12.2"}) {
    const run_t peer = run("python3", {script, t});
    ASSERT_EQ(peer.status, 0) << peer.err;
    const std::vector<primitive_t> expected = parse(peer.out);
    const run_t r = frame("susuki", t);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<primitive_t> got = parse(r.out);
    ASSERT_EQ(got.size(), expected.size()) << "t = " << t;
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const primitive_t &g = got[i], &e = expected[i];
      SCOPED_TRACE(testing::Message() << "t = " << t << ", point " << i);
      EXPECT_NEAR(g.position.x, e.position.x, 2e-4f);
      EXPECT_NEAR(g.position.y, e.position.y, 2e-4f);
      EXPECT_NEAR(g.position.z, e.position.z, 2e-3f);
      EXPECT_EQ(g.size, e.size);
      EXPECT_NEAR(g.color.r, e.color.r, 1e-4f);
      EXPECT_NEAR(g.color.g, e.color.g, 1e-4f);
      EXPECT_NEAR(g.color.b, e.color.b, 1e-4f);
      EXPECT_EQ(g.color.a, e.color.a);
      if (testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
