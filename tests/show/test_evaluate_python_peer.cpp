// Both evaluations against a peer written in Python from the timing and
// trail rules, rounding every operation to single precision and calling the
// C library's powf: the same points bit for bit, the same sounds. A fault
// shared by the two C++ evaluations shows up here.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_evaluate_support.h"

namespace {

namespace fs = std::filesystem;
using evaluate_test::twin_t;
using hokuva::film_t;
using hokuva::fire_t;
using hokuva::firework_t;
using hokuva::powder_t;
using hokuva::primitive_t;
using libgr::color3a_t;

// Reads a show and a list of show times (hex floats), evaluates the show at
// each time in turn with flags carried over, and prints per time the number
// of sounds and of points, then one line of eight hex floats per point.
const char* const single_precision_peer = R"(
import ctypes, math, sys
libm = ctypes.CDLL('libm.so.6')
libm.powf.restype = ctypes.c_float
libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
def f32(x): return ctypes.c_float(x).value
def add(a, b): return f32(a + b)
def sub(a, b): return f32(a - b)
def mul(a, b): return f32(a * b)
def div(a, b): return f32(a / b)
powf = libm.powf
G = f32(-9.8)
words = iter(open(sys.argv[1]).read().split())
def num(): return f32(float.fromhex(next(words)))
def count(): return int(next(words))
def vec(n): return [num() for _ in range(n)]
shells = []
for _ in range(count()):
    s = {'launch': num(), 'pos': vec(3), 'vel': vec(3), 'burst': num(), 'size': num(),
         'drag': num(), 'color': vec(4), 'launched': False, 'exploded': False, 'fires': []}
    for _ in range(count()):
        g = {'dir': vec(3), 'speed': num(), 'layers': []}
        for _ in range(count()):
            p = {'delay': num(), 'size': num(), 'drag': num(), 'films': []}
            for _ in range(count()):
                p['films'].append((num(), vec(4), vec(4)))
            g['layers'].append(p)
        s['fires'].append(g)
    shells.append(s)
times = vec(count())

def colour(d, frm, to, u):
    if d == 0: return to
    if math.isinf(d): return frm
    w = div(sub(d, u), d)
    return [add(mul(w, a), mul(sub(1.0, w), b)) for a, b in zip(frm, to)]

def step(t):
    out, sounds = [], 0
    for s in shells:
        if s['launch'] >= t:
            s['launched'] = False
            continue
        if not s['launched']:
            sounds += 1
            s['launched'] = True
        (px, py, pz), (vx, vy, vz) = s['pos'], s['vel']
        dt = sub(t, s['launch'])
        D = powf(s['drag'], dt)
        P = [add(mul(mul(vx, dt), D), px), add(mul(mul(vy, dt), D), py),
             add(mul(mul(add(mul(mul(dt, 0.5), G), vz), dt), D), pz)]
        shell_point = P + [s['size']] + s['color']
        if s['burst'] >= dt:
            s['exploded'] = False
            out.append(shell_point)
            continue
        if not s['exploded']:
            sounds += 1
            s['exploded'] = True
        tb = sub(dt, s['burst'])
        T = s['burst']
        S = mul(powf(s['drag'], T), T)
        B = [add(mul(vx, S), px), add(mul(vy, S), py), add(mul(add(mul(mul(T, 0.5), G), vz), S), pz)]
        for g in s['fires']:
            v = [mul(g['speed'], c) for c in g['dir']]
            acc, rem, prev = 0.0, tb, 1.0
            for p in g['layers']:
                if p['delay'] == 0:
                    if not p['films']:
                        out.append(shell_point)
                        break
                    prev = p['drag']
                    F = mul(powf(p['drag'], tb), tb)
                    Q = [add(B[0], mul(v[0], F)), add(B[1], mul(v[1], F)),
                         add(B[2], mul(add(v[2], mul(mul(0.5, tb), G)), F))]
                    u = tb
                elif p['delay'] <= rem:
                    acc = add(acc, p['delay'])
                    rem = sub(rem, p['delay'])
                    A = mul(powf(prev, acc), acc)
                    R = mul(powf(p['drag'], rem), rem)
                    E = [add(B[0], mul(A, v[0])), add(B[1], mul(A, v[1])),
                         add(B[2], mul(add(mul(mul(acc, 0.5), G), v[2]), A))]
                    Q = [add(mul(v[0], R), E[0]), add(mul(v[1], R), E[1]),
                         add(mul(add(mul(mul(rem, 0.5), G), v[2]), R), E[2])]
                    u = rem
                else:
                    continue
                for d, frm, to in p['films']:
                    if d >= u:
                        out.append(Q + [p['size']] + colour(d, frm, to, u))
                        break
                    u = sub(u, d)
    return sounds, out

for t in times:
    sounds, out = step(t)
    print(sounds, len(out))
    for point in out:
        print(' '.join(float.hex(x) for x in point))
)";

// What the peer prints for one time: the sounds started by that step, then its points in drawing
// order.
struct frame_t {
  unsigned sounds = 0;
  std::vector<primitive_t> points;
};

// Makes a string one word for the shell. Within single quotes only the quote itself is special, so
// it closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One folder per test, since ctest runs the tests of this binary side by side.
fs::path workdir() {
  // Needs a running test, as the name comes from it. Calls within one test share the folder and
  // overwrite its files, so after a failure that ends the test the input and output of the failing
  // show are still there.
  const fs::path dir = fs::current_path() / "evaluate_python_peer" /
                       testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  return dir;
}

// Hexadecimal notation carries the exact bits of a finite float, and widening to double changes no
// value, so the peer starts from the same numbers. Infinity is printed as inf, which Python's
// float.fromhex also accepts. The trailing space separates the words.
void hex(std::ostream& os, float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a ", static_cast<double>(x));
  os << text;
}

void hex(std::ostream& os, const color3a_t& c) {
  for (float x : {c.r, c.g, c.b, c.a}) hex(os, x);
}

// The order of the fields must match the order in which the peer reads them, with a count ahead of
// each list; line breaks mean nothing to it. The launched and exploded flags are not written: the
// peer starts with both false, so the show handed in must do so too.
void write_input(const fs::path& path, const std::vector<firework_t>& show, const std::vector<float>& times) {
  std::ofstream os(path);
  os << show.size() << '\n';
  for (const firework_t& s : show) {
    for (float x : {s.launchtime, s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y,
                    s.velocity.z, s.bursttime, s.size, s.drag})
      hex(os, x);
    hex(os, s.color);
    os << s.fires.size() << '\n';
    for (const fire_t& g : s.fires) {
      for (float x : {g.direction.x, g.direction.y, g.direction.z, g.speed}) hex(os, x);
      os << g.powders.size() << '\n';
      for (const powder_t& p : g.powders) {
        for (float x : {p.delay, p.size, p.drag}) hex(os, x);
        os << p.films.size() << '\n';
        for (const film_t& r : p.films) {
          hex(os, r.duration);
          hex(os, r.from);
          hex(os, r.to);
          os << '\n';
        }
      }
    }
  }
  os << times.size() << '\n';
  for (float t : times) hex(os, t);
  os << '\n';
}

// The peer's frames for the show at the times, in order; empty on failure.
std::vector<frame_t> peer_frames(const std::vector<firework_t>& show, const std::vector<float>& times) {
  const fs::path dir = workdir();
  const fs::path script = dir / "peer.py", input = dir / "input.txt", output = dir / "output.txt";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before python3 starts. write_input closes its file likewise on return.
  std::ofstream(script) << single_precision_peer;
  write_input(input, show, times);
  const std::string command =
      "python3 " + quote(script) + " " + quote(input) + " >" + quote(output) + " 2>" + quote(dir / "stderr.txt");
  const int raw = std::system(command.c_str());
  // std::system gives a wait status, not an exit code, and WEXITSTATUS only has a meaning after a
  // normal exit. A failure here does not return: the output is still read, to report how many
  // frames arrived.
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;

  std::vector<frame_t> frames;
  std::ifstream in(output);
  for (std::size_t i = 0; i < times.size(); ++i) {
    frame_t frame;
    std::size_t count = 0;
    // Returning no frames at all, rather than those read so far, lets the caller recognise the
    // failure by the size alone.
    if (!(in >> frame.sounds >> count)) {
      ADD_FAILURE() << "the peer printed " << i << " of " << times.size() << " frames";
      return {};
    }
    for (std::size_t k = 0; k < count; ++k) {
      float v[8];
      for (float& x : v) {
        std::string word;
        in >> word;
        // Read as a word and converted with strtod, because stream extraction does not dependably
        // parse hexadecimal floats. The peer prints values already rounded to single precision, so
        // the cast back loses nothing.
        x = static_cast<float>(std::strtod(word.c_str(), nullptr));
      }
      // The eight numbers come as position, size and colour, the order in which the peer joins
      // them.
      frame.points.push_back({{v[0], v[1], v[2]}, v[3], {v[4], v[5], v[6], v[7]}});
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Nine significant digits tell any two different finite floats apart, so a mismatch in the last
// bit is visible in the message.
std::string text(const primitive_t& p) {
  char line[256];
  std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", p.position.x, p.position.y,
                p.position.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a);
  return line;
}

// Steps both evaluations through the times and checks each frame against the
// peer; returns the number of points drawn over all frames.
std::size_t check_against_peer(const std::vector<firework_t>& show, const std::vector<float>& times) {
  // One run of the peer covers the whole list of times, since its flags carry over from one time
  // to the next just as the twin's do. The order of the times is thus part of the test.
  const std::vector<frame_t> expected = peer_frames(show, times);
  if (expected.size() != times.size()) return 0;
  twin_t twin(show);
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const unsigned sounds = twin.step(times[i]);
    EXPECT_EQ(sounds, expected[i].sounds) << "t = " << times[i];
    EXPECT_EQ(twin.points().size(), expected[i].points.size()) << "t = " << times[i];
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different here.
    EXPECT_TRUE(evaluate_test::same_bytes(twin.points(), expected[i].points)) << "t = " << times[i];
    for (std::size_t k = 0; k < twin.points().size() && k < expected[i].points.size(); ++k)
      if (std::memcmp(&twin.points()[k], &expected[i].points[k], sizeof(primitive_t)) != 0)
        ADD_FAILURE() << "t = " << times[i] << ", point " << k << ": " << text(twin.points()[k])
                      << " but the peer has " << text(expected[i].points[k]);
    drawn += twin.points().size();
    // Stops after the first frame that differs, so the report is not flooded by later ones. A
    // failure recorded earlier in the same test also ends the loop after one frame.
    if (testing::Test::HasFailure()) break;
  }
  // Two empty frames agree trivially; callers require a count above zero to know that points were
  // really compared.
  return drawn;
}

const color3a_t red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 0.5f};

// bursttime counts from the launch, not from the start of the show: shell(-1.5f, 2.5f, ...) bursts
// at show time 1.0, and a bursttime of 0 bursts as soon as the launch has passed.
firework_t shell(float launchtime, float bursttime, std::vector<fire_t> fires) {
  firework_t f{};
  f.launchtime = launchtime;
  f.position = {3, -2, 1000};
  f.velocity = {1.5f, -0.75f, 20};
  f.bursttime = bursttime;
  f.size = 250;
  f.drag = 0.95f;
  f.color = {1, 1, 0.25f, 1};
  f.fires = std::move(fires);
  return f;
}

// The direction has length one (0.36 + 0.2304 + 0.4096) and no zero component, so a mistake on any
// axis moves the point.
fire_t star(std::vector<powder_t> layers) { return {{0.6f, -0.48f, 0.64f}, 25.0f, std::move(layers)}; }

// Shells whose layers hit every branch of the group rule at exactly
// representable times: launch and burst boundaries, sparks due exactly at
// the time left, ramps reached at their ends, zero and infinite ramps,
// shell markers after sparks, groups without layers, shells without groups.
std::vector<firework_t> boundary_show() {
  // The end of a ramp still belongs to it. For the shell bursting at 2 s, time 3.0 draws the first
  // ramp at its end in pure green, 3.5 the second at its end, and 3.75 no longer draws the body.
  const powder_t body{0, 25, 0.95f, {{1, red, green}, {0.5f, green, blue}}};
  // A zero delay without ramps draws the shell's own point and ends the group, so the body placed
  // after it in boundary_show is not reached.
  const powder_t marker{0, 0, 0, {}};
  const powder_t spark_quarter{0.25f, 12.5f, 0.9f, {{0.25f, green, red}}};
  // The ramp of zero length is drawn only at the very moment the spark is due, and then in its end
  // colour, as there is nothing to divide by. Any later time goes straight on to the second ramp.
  const powder_t spark_zero_ramp{0.5f, 10, 1.0f, {{0, blue, red}, {0.125f, red, green}}};
  // Draws nothing, yet its delay still counts: the sparks behind it in the row are due 0.125 s
  // later.
  const powder_t spark_no_ramp{0.125f, 8, 0.8f, {}};
  // Is released a quarter second before the burst and so is already 0.25 s old at it. The
  // spark_quarter that follows brings the sum of delays back to zero and leaves exactly at the
  // burst.
  const powder_t spark_negative{-0.25f, 6, 0.9f, {{2, red, blue}}};
  const powder_t spark_forever{0.75f, 5, 0.9f, {{INFINITY, blue, green}}};
  // Negative zero compares equal to zero, so this is a body and not a delayed spark.
  const powder_t body_negative_zero{-0.0f, 20, 0.9f, {{4, green, green}}};
  return {
      shell(0, 2, {star({body, spark_quarter, spark_quarter, spark_zero_ramp, spark_no_ramp, spark_quarter}),
                   star({}), star({spark_negative, spark_quarter, marker, body}), star({spark_forever})}),
      shell(0.5f, 1.5f, {}),
      shell(1, 0, {star({body_negative_zero, spark_quarter, spark_zero_ramp, spark_forever})}),
      shell(-1.5f, 2.5f, {star({marker}), star({body, spark_forever, spark_quarter})}),
  };
}

std::vector<float> boundary_times() {
  // Times equal to a launch or burst still count as before it: 0.0 finds the first shell
  // unlaunched, 2.0 finds it rising. The jumps backwards clear flags, so that sounds must be given
  // again afterwards.
  return {-2.0f, 0.0f, 0.5f,  1.0f,   1.5f,  2.0f,  2.0625f, 2.25f, 2.5f, 2.75f, 3.0f,
          3.25f, 3.5f, 3.75f, 1.25f,  4.0f,  4.5f,  5.0f,    6.0f,  7.5f, -0.5f, 2.125f,
          2.5f,  9.0f, 100.f, 3.125f, 0.75f, 2.75f, 1e-7f,   -1e-7f};
}

// Random shows of every kind of layer; different seeds give different shows.
std::vector<firework_t> random_show(unsigned seed) {
  // The generator's sequence is fixed by the standard, but the distributions and the order of
  // evaluating function arguments are not. A seed therefore repeats its show with the same
  // compiler and library, not necessarily with others.
  std::mt19937 rng(seed);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto colour = [&] { return color3a_t{uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1)}; };
  // Groups pick from five prepared lists, so equal rows of layers recur with different directions,
  // speeds and shells.
  std::vector<std::vector<powder_t>> kinds;
  for (int k = 0; k < 5; ++k) {
    std::vector<powder_t> layers(pick(25));
    for (powder_t& p : layers) {
      const int kind = pick(8);
      // One layer in eight is a body, at any place in the row, and one in eight has a delay that
      // is a multiple of 1/16, up to 0.5. The others get delays that seldom add up exactly.
      p.delay = kind == 0 ? 0.0f : kind == 1 ? 0.0625f * static_cast<float>(1 + pick(8)) : uniform(0, 1.25f);
      p.size = uniform(1, 50);
      p.drag = pick(5) == 0 ? 1.0f : uniform(0.5f, 1.0f);
      // Kind 7 has no ramps but a random delay, so it is a silent step in the row; shell markers,
      // which also need a zero delay, are left in practice to boundary_show.
      p.films.resize(kind == 7 ? 0 : 1 + pick(3));
      for (film_t& r : p.films) r = {pick(5) == 0 ? 0.0f : uniform(0, 2), colour(), colour()};
    }
    kinds.push_back(std::move(layers));
  }
  std::vector<firework_t> show(1 + pick(5));
  for (firework_t& f : show) {
    f = shell(pick(3) == 0 ? 0.0f : uniform(-1, 3), pick(4) == 0 ? 0.0f : uniform(0.25f, 2.5f), {});
    f.drag = uniform(0.85f, 1.0f);
    f.fires.resize(pick(12));
    for (fire_t& g : f.fires) g = {{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}, uniform(1, 30), kinds[pick(5)]};
  }
  return show;
}

TEST(EvaluatePythonPeer, BoundaryShowMatchesTheSinglePrecisionPeer) {
  EXPECT_GT(check_against_peer(boundary_show(), boundary_times()), 0u);
}

TEST(EvaluatePythonPeer, RandomShowsMatchTheSinglePrecisionPeer) {
  std::vector<float> times;
  // Adding the step in single precision gives a hundred times with uneven low bits, unlike the
  // round ones of boundary_times. The six times after them jump back and forth across launches and
  // bursts.
  for (float t = -0.25f; t < 7.0f; t += 0.0731f) times.push_back(t);
  for (float t : {3.0f, 0.5f, 6.0f, 2.0f, -1.0f, 4.0f}) times.push_back(t);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    EXPECT_GT(check_against_peer(random_show(seed), times), 0u) << "seed " << seed;
    // Ends at the first bad seed, before the next one overwrites the files in the folder.
    if (testing::Test::HasFailure()) return;
  }
}

TEST(EvaluatePythonPeer, DefaultShowMatchesTheSinglePrecisionPeer) {
  // 2.0 still has the rising shell and 2.001 the burst; 12.25 and 12.3 lie around the end of the
  // show.
  const std::vector<float> times{0.5f, 2.0f, 2.001f, 3.0f, 8.0f, 11.5f, 12.25f, 12.3f};
  EXPECT_GT(check_against_peer(evaluate_test::default_show(), times), 0u);
}

// A ramp that never ends (a show file may give "inf" or an overflowing
// number) would divide infinity by infinity: it keeps its `from` colour.
TEST(EvaluatePythonPeer, EndlessRampKeepsItsFromColour) {
  const powder_t forever{0, 25, 0.95f, {{INFINITY, green, red}}};
  const powder_t spark{0.5f, 12.5f, 0.9f, {{0.25f, red, red}, {INFINITY, blue, green}}};
  twin_t twin({shell(0, 2, {star({forever, spark})})});
  // The spark is due at 2.5 s and moves to its endless ramp after 2.75 s.
  for (float t : {2.25f, 2.5f, 2.75f, 3.0f, 50.0f}) {
    twin.step(t);
    ASSERT_EQ(twin.points().size(), t < 2.5f ? 1u : 2u) << t;
    EXPECT_EQ(twin.points()[0].color, green) << t;
    if (t >= 2.5f) {
      // At 2.75 the spark is exactly 0.25 s old, which still belongs to its first ramp. That ramp
      // runs from red to red, so an exact comparison holds at both of its ends.
      EXPECT_EQ(twin.points()[1].color, t <= 2.75f ? red : blue) << t;
    }
  }
}

// The fast evaluation keeps its precomputed show until it is reset or the
// number of shells changes; each of these changes is followed by a reset,
// as the viewer does after building or loading a show.
TEST(EvaluatePythonPeer, FastEvaluationFollowsEveryChangeAfterReset) {
  std::vector<firework_t> show = boundary_show();
  twin_t twin(show);
  // Applies the same edit to both shows, as they would otherwise differ by the edit itself. The
  // reset has to come after the edit, since it prepares the evaluator from the show as it then
  // stands.
  const auto change = [&](auto edit) {
    edit(twin.literal_show);
    edit(twin.fast_show);
    twin.evaluator.reset(twin.fast_show);
    for (float t : {0.75f, 2.5f, 3.25f, 5.0f}) twin.step(t);
  };
  // Lets the evaluator prepare the unedited show first, so that the first edit already meets stale
  // data.
  twin.step(3.0f);
  change([](std::vector<firework_t>& s) { s[0].fires[0].powders[1].films[0].to = blue; });
  // Takes the body out of the group: it becomes a spark, the later sparks are due 0.125 s later,
  // and with no body to set the damping their star's path up to the release is undamped.
  change([](std::vector<firework_t>& s) { s[0].fires[0].powders[0].delay = 0.125f; });
  change([](std::vector<firework_t>& s) { s[2].position.z += 1000.0f; });
  change([](std::vector<firework_t>& s) { s[1].fires.push_back(star({})); });
  // The last shell now bursts at 2.0 + 2.5 = 4.5 s: among the four times it is absent at 0.75,
  // rising at 2.5 and 3.25, and burst at 5.0.
  change([](std::vector<firework_t>& s) { s[3].launchtime = 2.0f; });
  // The number of shells changes: the evaluation resets itself.
  for (auto* s : {&twin.literal_show, &twin.fast_show}) s->pop_back();
  for (float t : {0.75f, 2.5f}) twin.step(t);
  for (auto* s : {&twin.literal_show, &twin.fast_show}) s->clear();
  twin.step(2.5f);
  EXPECT_TRUE(twin.points().empty());
  // A show without shells counts as finished at once.
  EXPECT_TRUE(twin.evaluator.should_restart(2.5f, 0));
}

}  // namespace
