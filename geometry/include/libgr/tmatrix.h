#pragma once
// General row-major matrices: minors, determinants by expansion along the
// last row, and the conversion from matrix3w_t.
#include <cstddef>

#include "libgr/types.h"

namespace libgr {

inline tmatrix_t<4, 4> getTMatrix(const matrix3w_t& m) {
  tmatrix_t<4, 4> t;
  for (std::size_t i = 0; i < 16; ++i) t.m[i] = m.m[i];
  return t;
}

// The matrix left after deleting one row and one column. An index past the
// last deletes nothing, and the leading rows or columns that fit are kept.
template <std::size_t N>
tmatrix_t<N - 1, N - 1> shrink(const tmatrix_t<N, N>& m, std::size_t row, std::size_t col) {
  static_assert(N >= 2);
  tmatrix_t<N - 1, N - 1> s;
  std::size_t sr = 0;
  for (std::size_t r = 0; r < N && sr < N - 1; ++r) {
    if (r == row) continue;
    std::size_t sc = 0;
    for (std::size_t c = 0; c < N && sc < N - 1; ++c) {
      if (c == col) continue;
      s.m[(N - 1) * sr + sc++] = m.m[N * r + c];
    }
    ++sr;
  }
  return s;
}

template <std::size_t N>
float Determinant(const tmatrix_t<N, N>& m) {
  if constexpr (N == 1) {
    return m.m[0];
  } else if constexpr (N == 2) {
    return m.m[0] * m.m[3] - m.m[1] * m.m[2];
  } else {
    float d = 0.0f;
    for (std::size_t j = 0; j < N; ++j) {
      const float term = m.m[N * (N - 1) + j] * Determinant<N - 1>(shrink<N>(m, N - 1, j));
      d = ((N - 1 + j) % 2 == 0) ? d + term : d - term;
    }
    return d;
  }
}

}  // namespace libgr
