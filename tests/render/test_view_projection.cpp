// The viewer's view volume: 45 degrees along the diagonal for any aspect.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "hokuva/render/view_projection.h"

namespace {

// Checks the bounds diagonal_projection gives for a framebuffer size: against worked values, then
// for symmetry, depth range, diagonal and aspect; a zero width or height must give no value.
TEST(DiagonalProjection, FollowsTheAspectWithAFortyFiveDegreeDiagonal) {
  struct row {
    int w, h;
    double right, top;  // worked values, five significant digits
  };
  const row rows[] = {
      {1920, 1080, 0.36102, 0.20307},
      {800, 800, 0.29289, 0.29289},
      {640, 480, 0.33137, 0.24853},
      {1, 1000, 0.00041421, 0.41421},
  };
  // Half of 45 degrees, 0.41421: 1920x1080 has a diagonal near 2202.9, so right is 0.41421 * 1920
  // / 2202.9 = 0.36102.
  const double half_diagonal = std::tan(std::numbers::pi / 8);  // at the near plane, distance 1
  for (const row& r : rows) {
    const auto p = hokuva::diagonal_projection(r.w, r.h);
    ASSERT_TRUE(p.has_value()) << r.w << "x" << r.h;
    // Relative tolerance, so the tiny 0.00041421 is held as tightly as the rest.
    EXPECT_NEAR(p->right, r.right, r.right * 2e-5) << r.w << "x" << r.h;
    EXPECT_NEAR(p->top, r.top, r.top * 2e-5) << r.w << "x" << r.h;
    EXPECT_DOUBLE_EQ(p->left, -p->right);
    EXPECT_DOUBLE_EQ(p->bottom, -p->top);
    EXPECT_DOUBLE_EQ(p->znear, 1.0);
    EXPECT_DOUBLE_EQ(p->zfar, 1000.0);
    // Length and ratio together fix right and top, free of the table's rounding.
    EXPECT_NEAR(std::hypot(p->right, p->top), half_diagonal, 1e-12);
    EXPECT_NEAR(p->right / p->top, static_cast<double>(r.w) / r.h, 1e-12);
  }
}

TEST(DiagonalProjection, AnEmptyFramebufferHasNoVolume) {
  for (auto [w, h] : {std::pair{1920, 0}, {0, 1080}, {0, 0}})
    EXPECT_FALSE(hokuva::diagonal_projection(w, h).has_value()) << w << "x" << h;
}

}  // namespace
