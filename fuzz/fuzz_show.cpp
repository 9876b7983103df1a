// Show files: whatever loads saves, and the saved text loads back into a
// show that saves to the same text; the fast and the literal evaluation agree
// on every loaded show, point for point and bit for bit (any NaN alike).
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "fuzz_input.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/loadsave.h"

namespace {

using hokuva::firework_t;
using hokuva::primitive_t;

// Equal bits, or both NaN (a NaN's payload is not written to the file).
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
bool same_floats(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(float) == 0);
  float fa[sizeof(T) / sizeof(float)], fb[sizeof(T) / sizeof(float)];
  std::memcpy(fa, &a, sizeof a);
  std::memcpy(fb, &b, sizeof b);
  for (std::size_t i = 0; i < sizeof fa / sizeof *fa; ++i)
    if (!same(fa[i], fb[i])) return false;
  return true;
}

bool same_show(const std::vector<firework_t>& a, const std::vector<firework_t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const firework_t &x = a[i], &y = b[i];
    if (!same(x.launchtime, y.launchtime) || !same_floats(x.position, y.position) ||
        !same_floats(x.velocity, y.velocity) || !same(x.bursttime, y.bursttime) || !same(x.size, y.size) ||
        !same(x.drag, y.drag) || !same_floats(x.color, y.color) || x.fires.size() != y.fires.size())
      return false;
    for (std::size_t g = 0; g < x.fires.size(); ++g) {
      const hokuva::fire_t &p = x.fires[g], &q = y.fires[g];
      if (!same_floats(p.direction, q.direction) || !same(p.speed, q.speed) || p.powders.size() != q.powders.size())
        return false;
      for (std::size_t l = 0; l < p.powders.size(); ++l) {
        const hokuva::powder_t &u = p.powders[l], &v = q.powders[l];
        if (!same(u.delay, v.delay) || !same(u.size, v.size) || !same(u.drag, v.drag) ||
            u.films.size() != v.films.size())
          return false;
        for (std::size_t r = 0; r < u.films.size(); ++r)
          if (!same(u.films[r].duration, v.films[r].duration) || !same_floats(u.films[r].from, v.films[r].from) ||
              !same_floats(u.films[r].to, v.films[r].to))
            return false;
      }
    }
  }
  return true;
}

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What save writes for the show.
std::string saved(const std::vector<firework_t>& show) {
  fuzz::memory_file out;
  if (!hokuva::save(out.path(), show)) fuzz::fault("a loaded show cannot be saved");
  return slurp(out.path());
}

std::vector<firework_t> loaded(const std::string& text) {
  fuzz::memory_file in(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<firework_t> show;
  if (!hokuva::load(in.path(), show)) fuzz::fault("a saved show does not load");
  return show;
}

// Bit for bit, but a NaN is a NaN: the two evaluations reach a NaN by
// different operations, and x86 gives the default NaN a sign bit that a NaN
// passed through keeps clear. A point at NaN is drawn nowhere either way.
bool same_points(const std::vector<primitive_t>& a, const std::vector<primitive_t>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_floats(a[i], b[i])) return false;
  return true;
}

// Both evaluations on their own copies of the show, at the same times.
void evaluate_twice(std::vector<firework_t> show) {
  hokuva::raise_for_playing(show);
  std::vector<firework_t> literal = show, fast = std::move(show);
  hokuva::evaluator_t evaluator;
  evaluator.reset(fast);
  std::vector<primitive_t> literal_out, fast_out;
  std::vector<float> times = {-1.0f, 0.0f, 0.1f, 0.5f, 1.0f, 1.9f, 2.0f, 2.05f, 3.0f, 4.5f, 7.0f, 12.0f, 60.0f};
  // The shells' own times, where their states change.
  for (std::size_t i = 0; i < literal.size() && i < 8; ++i) {
    times.push_back(literal[i].launchtime);
    times.push_back(literal[i].launchtime + literal[i].bursttime);
  }
  for (float t : times) {
    const unsigned a = hokuva::evaluate_literal(literal, t, literal_out).sounds;
    const unsigned b = evaluator.evaluate(fast, t, fast_out).sounds;
    if (a != b) fuzz::fault("the evaluations differ in sounds");
    if (!same_points(literal_out, fast_out)) fuzz::fault("the evaluations differ in points");
    for (std::size_t i = 0; i < literal.size(); ++i)
      if (literal[i].launched != fast[i].launched || literal[i].exploded != fast[i].exploded)
        fuzz::fault("the evaluations differ in a shell's flags");
    if (hokuva::should_restart(literal, t, literal_out.size()) != evaluator.should_restart(t, fast_out.size()))
      fuzz::fault("the evaluations differ on the restart");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::memory_file file(data, size);
  std::vector<firework_t> show;
  if (!hokuva::load(file.path(), show)) return 0;
  // The file holds numbers of any precision; what save writes is rounded
  // once, and from there on saving and loading change nothing.
  const std::string first = saved(show);
  const std::vector<firework_t> again = loaded(first);
  if (again.size() != show.size()) fuzz::fault("the saved show has another number of shells");
  if (saved(again) != first) fuzz::fault("a saved show saves to another text");
  if (!same_show(loaded(first), again)) fuzz::fault("a saved show loads to another show");
  evaluate_twice(show);
  evaluate_twice(again);
  return 0;
}
