// shrink against a peer that erases the row and the column from a list of
// rows; an index past the last deletes nothing and never writes outside
// the smaller matrix.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "libgr/tmatrix.h"

using namespace libgr;

namespace {
std::vector<float> peer_shrink(const tmatrix_t<4, 4>& m, std::size_t row, std::size_t col) {
  std::vector<std::vector<float>> rows;
  for (std::size_t r = 0; r < 4; ++r) rows.push_back({m.m + 4 * r, m.m + 4 * r + 4});
  if (row < 4) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  std::vector<float> out;
  for (std::size_t r = 0; r < 3; ++r) {
    std::vector<float> cells = rows[r];
    if (col < 4) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(col));
    out.insert(out.end(), cells.begin(), cells.begin() + 3);
  }
  return out;
}
}  // namespace

TEST(Shrink, MatchesThePeerInAndOutOfRange) {
  tmatrix_t<4, 4> m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
  const std::size_t indices[] = {0, 1, 2, 3, 4, 99};
  for (std::size_t row : indices)
    for (std::size_t col : indices) {
      const tmatrix_t<3, 3> s = shrink<4>(m, row, col);
      EXPECT_EQ(std::vector<float>(s.m, s.m + 9), peer_shrink(m, row, col)) << row << ", " << col;
    }
}

TEST(Shrink, ThreeByThreeGivesTheMinors) {
  const tmatrix_t<3, 3> m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  EXPECT_EQ(shrink<3>(m, 2, 0), (tmatrix_t<2, 2>{{2, 3, 5, 6}}));
  EXPECT_EQ(shrink<3>(m, 0, 2), (tmatrix_t<2, 2>{{4, 5, 7, 8}}));
  EXPECT_EQ(shrink<3>(m, 3, 3), (tmatrix_t<2, 2>{{1, 2, 4, 5}}));
}
