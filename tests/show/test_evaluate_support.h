// Shows and comparisons shared by the evaluation tests.
#pragma once
#include <cstring>
#include <utility>
#include <vector>

#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/sample.h"
#include "gtest/gtest.h"

namespace evaluate_test {

using hokuva::firework_t;
using hokuva::primitive_t;

// The launch points as the viewer raises them after building a show.
inline std::vector<firework_t> raised(std::vector<firework_t> show) {
  hokuva::raise_for_playing(show);
  return show;
}

inline std::vector<firework_t> default_show() {
  std::vector<firework_t> show;
  hokuva::makesusuki(show);
  return raised(show);
}

inline std::vector<firework_t> default_shells(int count) {
  std::vector<firework_t> show;
  for (int i = 0; i < count; ++i) hokuva::makesusuki(show);
  return raised(show);
}

inline bool same_bytes(const std::vector<primitive_t>& a, const std::vector<primitive_t>& b) {
  // memcmp wants valid pointers even for no bytes; an empty vector has none.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(primitive_t)) == 0);
}

// One show evaluated step by step by both evaluations, each on its own copy;
// every step checks that the points, the sounds and the flags agree.
struct twin_t {
  std::vector<firework_t> literal_show, fast_show;
  std::vector<primitive_t> literal_out, fast_out;
  hokuva::evaluator_t evaluator;

  explicit twin_t(std::vector<firework_t> show) : literal_show(show), fast_show(std::move(show)) {
    evaluator.reset(fast_show);
  }

  unsigned step(float t) {
    const unsigned sounds = hokuva::evaluate_literal(literal_show, t, literal_out).sounds;
    EXPECT_EQ(evaluator.evaluate(fast_show, t, fast_out).sounds, sounds) << "t = " << t;
    EXPECT_TRUE(same_bytes(literal_out, fast_out)) << "t = " << t;
    for (std::size_t i = 0; i < literal_show.size(); ++i) {
      EXPECT_EQ(literal_show[i].launched, fast_show[i].launched) << "shell " << i << ", t = " << t;
      EXPECT_EQ(literal_show[i].exploded, fast_show[i].exploded) << "shell " << i << ", t = " << t;
    }
    return sounds;
  }
  const std::vector<primitive_t>& points() const { return literal_out; }
  const firework_t& shell(std::size_t i) const { return literal_show[i]; }
};

}  // namespace evaluate_test
