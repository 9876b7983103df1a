/*
 * Supplies the sample values shared by the round trip tests. sample_matrix fills the matrices,
 * all() gathers the values in one tuple, and for_each_sample hands them to a generic callable in
 * tuple order. The tests rely on that order and on the number of values, so a new type needs a
 * sample at the right place.
 */
#pragma once
// One value of every type of the notation, each field distinct and exactly
// representable with six decimals, so that writing and reading it back
// must give the same bits.
#include <tuple>

#include "libgr/libgr.h"

namespace notation_samples {
using namespace libgr;

// Steps of 0.25 are exact in binary. Base 1 gives -1 to 2.75 and base -3 gives -5 to -1.25, so the
// two matrices of line3d_t share no element.
inline matrix3w_t sample_matrix(float base) {
  matrix3w_t m;
  for (int i = 0; i < 16; ++i) m.m[i] = base + 0.25f * i - 2.0f;
  return m;
}

// The order must be that of the mtype codes starting at mtype_pos3, because a round trip test
// counts the code up by one per sample.
inline auto all() {
  // The integer samples include the limits of their ranges. The lowest int is written as
  // -2147483647 - 1, since 2147483648 does not fit an int.
  return std::make_tuple(
      position3_t{1, -2.5f, 0}, direction3_t{0.125f, 2, -3}, position2_t{4.5f, -6}, direction2_t{-0.75f, 8},
      position2l_t{-2147483647 - 1, 2147483647}, direction2l_t{-5, 7}, position2ul_t{0u, 4294967295u},
      direction2ul_t{17u, 42u}, quaternion_t{0.5f, -0.5f, 0.25f, 1}, rotation3_t{45, {0, 0, 1}},
      posture3w_t{{1, 2, 3}, {-4, -5, -6}, {7.5f, 8.5f, 9.5f}}, polarpos3_t{10, 0.5f, -1.5f},
      angles3_t{30, 60, 90}, revolution3_t{0.5f, 1.5f, -2.5f}, straight3_t{12.5f, {1, 0, 0}},
      inertial3_t{{1, 1, 2}, {3.75f, {0, -1, 0}}}, vector3w_t{1, 2, 3, 1}, color3_t{1, 0.5f, 0},
      color3a_t{1, 0.5f, 0, 1}, texcoord1_t{0.25f}, texcoord2_t{0.5f, 0.75f}, texcoord2q_t{1, 2, 3},
      texcoord3_t{-1, -2, -3}, texcoord3q_t{0.5f, 1.5f, 2.5f, 3.5f}, sample_matrix(0),
      box2_t{{0, 0}, {1, 1}}, box3_t{{-1, -2, -3}, {4, 5, 6}}, dim2_t{640, 18446744073709551615ull},
      dim3_t{1, 2, 3}, color3aub_t{255, 128, 0, 255}, color3ub_t{1, 0xab, 0xff}, color1aub_t{0x0a, 0xf0},
      color1ub_t{0x7f}, surface_t{0, 0, 1, -10}, line2d_t{1, -1, 0.5f},
      line3d_t{{0, 1, 0}, sample_matrix(1), sample_matrix(-3)}, projection_t{-0.08, 0.08, -0.06, 0.06, 0.1, 1000.1});
}

template <class F>
void for_each_sample(F&& f) {
  // The comma fold calls f from left to right. The tuple is built anew per call and is gone
  // afterwards, so f must not keep references to its argument.
  std::apply([&](const auto&... v) { (f(v), ...); }, all());
}
}  // namespace notation_samples
