/*
 * Checks the vector and matrix functions of libgr against small hand-worked values, and the
 * inverse also against a separate elimination in double. Matrices are written row after row with a
 * translation in elements 12 to 14, so a point is a row vector on the left of its matrix. Where
 * two ways of computing may round differently, the comparison has a tolerance. The tests share
 * only constants and the two helpers at the top, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "libgr/libgr.h"

using namespace libgr;

namespace {
matrix3w_t translation(float x, float y, float z) {
  matrix3w_t m = Imtx;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

// Independent peer: Gauss-Jordan elimination with partial pivoting in double.
bool invert_by_elimination(const matrix3w_t& in, double out[16]) {
  // Each row holds the input on the left and the identity on the right; the row steps that turn
  // the left half into the identity turn the right half into the inverse.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in.m[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    // The largest entry on or below the diagonal becomes the divisor, which keeps rounding errors
    // small and avoids a zero on the diagonal when a lower row has something better.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // If even the largest candidate is zero the matrix is singular; out is then left unwritten.
    if (a[pivot][col] == 0.0) return false;
    for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
    // Copied first, because the loop overwrites a[col][col] on its way and the later columns still
    // need the old divisor. The factor f below is copied for the same reason.
    const double k = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= k;
    for (int r = 0; r < 4; ++r)
      if (r != col) {
        const double f = a[r][col];
        for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
      }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * r + c] = a[r][c + 4];
  return true;
}
}  // namespace

// A zero vector comes back as zero, not as NaN from 0/0. {3, 0, 4} has length 5 and gives {0.6, 0,
// 0.8}. In the four-component form w does not count towards the length and comes back as 0.
TEST(VecMath, NormalizeTable) {
  struct Case {
    direction3_t in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, -2, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    const direction3_t d = Normalize(c.in);
    EXPECT_FLOAT_EQ(d.x, c.out.x);
    EXPECT_FLOAT_EQ(d.y, c.out.y);
    EXPECT_FLOAT_EQ(d.z, c.out.z);
    EXPECT_EQ(Normalize(position3_t{c.in.x, c.in.y, c.in.z}), d);
  }
  EXPECT_EQ(Normalize(vector3w_t{2, 0, 0, 1}), (vector3w_t{1, 0, 0, 0}));
}

TEST(VecMath, NormalizeIsOneDivisionThenThreeProducts) {
  const direction3_t in{1, 2, 3};
  // Multiplying by the reciprocal can round differently from dividing each component by the
  // length, so the expected value is built with the same steps.
  const float k = 1.0f / std::sqrt(1.0f * 1.0f + 2.0f * 2.0f + 3.0f * 3.0f);
  EXPECT_EQ(Normalize(in), (direction3_t{1 * k, 2 * k, 3 * k}));
}

// A position is divided by w, so {2, 4, 6, 2} gives {1, 2, 3}, but w = 0 leaves x, y and z as they
// are. A direction ignores w and is normalized, with zero staying zero.
TEST(VecMath, Specialize) {
  EXPECT_EQ(SpecializeToPos({2, 4, 6, 2}), (position3_t{1, 2, 3}));
  EXPECT_EQ(SpecializeToPos({2, 4, 6, 0}), (position3_t{2, 4, 6}));
  EXPECT_EQ(SpecializeToDir({0, 0, 5, 1}), (direction3_t{0, 0, 1}));
  EXPECT_EQ(SpecializeToDir({0, 0, 0, 7}), (direction3_t{0, 0, 0}));
}

TEST(VecMath, CrossProducts) {
  EXPECT_EQ(CrossProduct(IdirX, IdirY), (direction3_t{0, 0, 1}));
  EXPECT_EQ(CrossProduct(IdirY, IdirX), (direction3_t{0, 0, -1}));
  EXPECT_EQ(CrossProduct(position3_t{0, 0, 0}, {1, 0, 0}, {1, 1, 0}), (direction3_t{0, 0, 1}));
  // Three points on one line span no area, so the product is zero, and the normalizing form must
  // return that zero too.
  const position3_t a{0, 0, 0}, b{1, 1, 1}, c{2, 2, 2};
  EXPECT_EQ(CrossProduct(a, b, c), (direction3_t{0, 0, 0}));
  EXPECT_EQ(CrossProductWithNormalize(a, b, c), (direction3_t{0, 0, 0}));
  EXPECT_EQ(CrossProductWithNormalize(position3_t{0, 0, 0}, {3, 0, 0}, {3, 5, 0}), (direction3_t{0, 0, 1}));
}

TEST(VecMath, ScalarTriProduct) {
  const position3_t o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
  EXPECT_EQ(ScalarTriProduct(o, x, y, position3_t{0, 0, 1}), 1.0f);
  EXPECT_EQ(ScalarTriProduct(o, x, y, position3_t{0, 0, -1}), -1.0f);
  EXPECT_EQ(ScalarTriProduct(IdirX, IdirY, IdirZ), 1.0f);
  // The four-point form is relative to p0.
  const position3_t p0{5, 5, 5};
  // The edges from p0 are 2, 3 and 4 long and lie along the axes, so the box they span has volume
  // 2 * 3 * 4 = 24.
  EXPECT_EQ(ScalarTriProduct(p0, p0 + IdirX * 2, p0 + IdirY * 3, p0 + IdirZ * 4), 24.0f);
}

// Rounding down goes towards zero and rounding up towards positive infinity, so both take -5 with
// quotient 2 to -4, while 5 becomes 4 or 6. Exact multiples stay put.
TEST(VecMath, RoundToQuotientTable) {
  struct Case {
    position3_t v;
    float q;
    position3_t down, up;
  } cases[] = {
      {{2.7f, -2.7f, 5}, 1, {2, -2, 5}, {3, -2, 5}},
      {{4, -4, 0}, 2, {4, -4, 0}, {4, -4, 0}},
      {{5, -5, 0.5f}, 2, {4, -4, 0}, {6, -4, 2}},
      {{0.3f, 1.3f, -0.3f}, 0.25f, {0.25f, 1.25f, -0.25f}, {0.5f, 1.5f, -0.25f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_to_quotient(c.v, c.q), c.down);
    EXPECT_EQ(roundup_to_quotient(c.v, c.q), c.up);
    const direction3_t q3{c.q, c.q, c.q};
    EXPECT_EQ(round_to_quotient(c.v, q3), c.down);
    EXPECT_EQ(roundup_to_quotient(c.v, q3), c.up);
    const direction3_t dv{c.v.x, c.v.y, c.v.z};
    EXPECT_EQ(round_to_quotient(dv, c.q), (direction3_t{c.down.x, c.down.y, c.down.z}));
    EXPECT_EQ(roundup_to_quotient(dv, q3), (direction3_t{c.up.x, c.up.y, c.up.z}));
  }
  EXPECT_EQ(roundup_to_quotient(4.0f, 2.0f), 4.0f);
  EXPECT_EQ(roundup_to_quotient(4.5f, 2.0f), 6.0f);
  // A quotient per component.
  EXPECT_EQ(round_to_quotient(position3_t{7, 7, 7}, direction3_t{2, 3, 5}), (position3_t{6, 6, 5}));
  EXPECT_EQ(roundup_to_quotient(position3_t{7, 7, 7}, direction3_t{2, 3, 5}), (position3_t{8, 9, 10}));
}

TEST(VecMath, RowVectorAndColumnVectorProducts) {
  const matrix3w_t t = translation(10, 20, 30);
  EXPECT_EQ((vector3w_t{1, 2, 3, 1} * t), (vector3w_t{11, 22, 33, 1}));
  // As a column vector the point meets the translation in the last row, so only w changes: 10 * 1
  // + 20 * 2 + 30 * 3 + 1 = 141.
  EXPECT_EQ((t * vector3w_t{1, 2, 3, 1}), (vector3w_t{1, 2, 3, 141}));
  EXPECT_EQ((Transpose(t) * vector3w_t{1, 2, 3, 1}), (vector3w_t{11, 22, 33, 1}));
}

// The quarter turn takes {1, 0, 0} to {0, 1, 0} and the translation then gives {10, 1, 0}. In the
// other order the point would end near {0, 11, 0}.
TEST(VecMath, MatrixProductAppliesTheLeftFactorFirst) {
  const matrix3w_t a = getRotateMatrix({90, {0, 0, 1}});
  const matrix3w_t b = translation(10, 0, 0);
  const vector3w_t v{1, 0, 0, 1};
  const vector3w_t once = v * (a * b);
  const vector3w_t twice = (v * a) * b;
  EXPECT_FLOAT_EQ(once.x, twice.x);
  EXPECT_FLOAT_EQ(once.y, twice.y);
  EXPECT_NEAR(once.x, 10.0f, 1e-6f);
  EXPECT_NEAR(once.y, 1.0f, 1e-6f);
  EXPECT_EQ(a * Imtx, a);
  EXPECT_EQ(Imtx * a, a);
}

// The rows of 1 to 16 are evenly spaced, hence linearly dependent, so that determinant is 0. The
// expansion along the last row works out as 5 * 5 - 6 * 4 + 0 = 1.
TEST(VecMath, DeterminantAndShrink) {
  tmatrix_t<4, 4> m{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  const tmatrix_t<3, 3> s = shrink<4>(m, 1, 2);
  const float expected[9] = {1, 2, 4, 9, 10, 12, 13, 14, 16};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.m[i], expected[i]) << i;
  EXPECT_EQ(Determinant(Imtx), 1.0f);
  EXPECT_EQ(Determinant<4>(m), 0.0f);
  EXPECT_EQ(Determinant<3>(tmatrix_t<3, 3>{{2, 0, 0, 0, 3, 0, 0, 0, 4}}), 24.0f);
  // Expansion along the last row: e6(e1e5-e2e4) - e7(e0e5-e2e3) + e8(e0e4-e1e3).
  EXPECT_EQ(Determinant<3>(tmatrix_t<3, 3>{{1, 2, 3, 0, 1, 4, 5, 6, 0}}), 1.0f);
  // Swapping two rows changes the sign.
  EXPECT_EQ(Determinant(matrix3w_t{{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}), -1.0f);
}

TEST(VecMath, InvertTable) {
  const matrix3w_t inv = Invert(translation(10, 20, 30));
  EXPECT_EQ(inv, translation(-10, -20, -30));
  EXPECT_EQ(Invert(Imtx), Imtx);

  // The upper 3x3 block is neither symmetric nor a rotation and its determinant is 25, so a
  // transpose cannot pass for the inverse.
  const matrix3w_t general{{2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 7, 1}};
  double peer[16];
  ASSERT_TRUE(invert_by_elimination(general, peer));
  const matrix3w_t ours = Invert(general);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours.m[i], peer[i], 1e-5) << i;

  // The second row is twice the first. Invert returns nothing but the matrix, so infinite or NaN
  // elements are the only sign of a singular input here.
  const matrix3w_t singular{{1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}};
  const matrix3w_t bad = Invert(singular);
  bool any_nonfinite = false;
  for (float e : bad.m) any_nonfinite = any_nonfinite || !std::isfinite(e);
  EXPECT_TRUE(any_nonfinite);
}

TEST(VecMath, ComponentArithmetic) {
  const position3_t p{1, 2, 3};
  const direction3_t d{0.5f, -1, 2};
  EXPECT_EQ(p + d, (position3_t{1.5f, 1, 5}));
  EXPECT_EQ(p - d, (position3_t{0.5f, 3, 1}));
  EXPECT_EQ((p - position3_t{1, 1, 1}), (direction3_t{0, 1, 2}));
  EXPECT_EQ(d * 2.0f, (direction3_t{1, -2, 4}));
  EXPECT_EQ(2.0f * d, d * 2.0f);
  EXPECT_EQ(-d, (direction3_t{-0.5f, 1, -2}));
  // Alpha takes part in color arithmetic like the other components: 1 - 1 gives 0 here, and
  // doubling gray gives an alpha of 2 with no clamping.
  EXPECT_EQ(white - black, (color3a_t{1, 1, 1, 0}));
  EXPECT_EQ(gray * 2.0f, (color3a_t{1, 1, 1, 2}));
  EXPECT_EQ(DotProduct(d, d), 5.25f);
}

TEST(VecMath, ConstantsHoldTheirValues) {
  EXPECT_EQ(origin, (position3_t{0, 0, 0}));
  EXPECT_EQ(white, (color3a_t{1, 1, 1, 1}));
  EXPECT_EQ(black, (color3a_t{0, 0, 0, 1}));
  EXPECT_EQ(brown, (color3a_t{0.375f, 0.25f, 0, 1}));
  EXPECT_TRUE((Irot == rotation3_t{0, {0, 0, 1}}));
  EXPECT_EQ(I, Imtx);
  EXPECT_EQ(IdirMY, (direction3_t{0, -1, 0}));
  // The BT.601 pair are inverses of each other (to their printed digits).
  const matrix3w_t round_trip = matrix_rgb2ycbcr * matrix_ycbcr2rgb;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(round_trip.m[i], Imtx.m[i], 2e-5f) << i;
  // Full-scale white has luma 1 and no chroma in BT.709.
  const vector3w_t ypbpr = vector3w_t{1, 1, 1, 1} * matrix_rgb2ypbpr;
  EXPECT_NEAR(ypbpr.x, 1.0f, 1e-6f);
  EXPECT_NEAR(ypbpr.y, 0.0f, 1e-6f);
  EXPECT_NEAR(ypbpr.z, 0.0f, 1e-6f);
}
