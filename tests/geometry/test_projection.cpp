/*
 * Checks the rotation, camera and projection functions against values worked out by hand, against
 * their own inverses, and against a real OpenGL matrix stack. Vectors are rows multiplied from the
 * left, v * M, which fits the memory layout OpenGL uses. expect_matrix_near compares whole
 * matrices, and turn() applies one rotation to a vector. GlMatrixPeer lets glRotatef, glFrustum
 * and glOrtho build the same matrices for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gl_extloader.h"
#include "libgr/libgr.h"
#include "test_support/gl_window.h"

using namespace libgr;

namespace {
// Tolerance relative to the element's size where it exceeds 1.
void expect_matrix_near(const matrix3w_t& a, const matrix3w_t& b, float tolerance) {
  // b is the reference and sets the scale: for an element of 1000, a tolerance of 1e-5 allows
  // 0.01, while anything below 1 is held to the plain tolerance.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(a.m[i], b.m[i], tolerance * std::fmax(1.0f, std::fabs(b.m[i]))) << "element " << i;
}

vector3w_t turn(const vector3w_t& v, float angle, direction3_t axis) { return v * getRotateMatrix({angle, axis}); }

// The legacy OpenGL matrix stack of a real context is the peer: its matrices
// have the same memory image as ours.
class GlMatrixPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok()) << "no OpenGL context";
    // The peer tests load and multiply the current matrix, which must be the one modelview()
    // reads.
    glMatrixMode(GL_MODELVIEW);
  }
  matrix3w_t modelview() {
    matrix3w_t m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    return m;
  }
  test_support::gl_window m_window;
};
}  // namespace

TEST(Rotation, ZeroAngleIsTheIdentity) {
  EXPECT_EQ(getRotateMatrix(Irot), Imtx);
  EXPECT_EQ(getRotateMatrix({0, {1, 0, 0}}), Imtx);
  expect_matrix_near(getRotateMatrix({0, {1, 2, 3}}), Imtx, 1e-7f);
}

TEST(Rotation, TurnsByTheRightHandRule) {
  // A positive angle turns x towards y when the axis is z. The 120 degree turn about (1, 1, 1)
  // swaps the axes in a cycle, x to y, which exercises all off-diagonal terms at once.
  struct Case {
    float angle;
    direction3_t axis;
    vector3w_t in, out;
  } cases[] = {
      {90, {0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {90, {0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}},
      {-90, {1, 0, 0}, {0, 1, 0, 1}, {0, 0, -1, 1}},
      {-90, {1, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}},
      {180, {0, 1, 0}, {1, 0, 0, 1}, {-1, 0, 0, 1}},
      {120, {1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    const vector3w_t v = turn(c.in, c.angle, c.axis);
    EXPECT_NEAR(v.x, c.out.x, 1e-6f) << c.angle;
    EXPECT_NEAR(v.y, c.out.y, 1e-6f) << c.angle;
    EXPECT_NEAR(v.z, c.out.z, 1e-6f) << c.angle;
    EXPECT_EQ(v.w, 1.0f);
  }
}

TEST(Rotation, AxisLengthDoesNotMatterAndZeroAxisScales) {
  EXPECT_EQ(getRotateMatrix({30, {0, 0, 2}}), getRotateMatrix({30, {0, 0, 1}}));
  expect_matrix_near(getRotateMatrix({40, {3, 6, 9}}), getRotateMatrix({40, Normalize(direction3_t{1, 2, 3})}), 1e-7f);

  const matrix3w_t m = getRotateMatrix({60, {0, 0, 0}});
  // A zero axis removes the terms that contain the axis and leaves the cosine on the diagonal, 0.5
  // for 60 degrees. The result shrinks instead of turning, so callers should not expect the
  // identity.
  const float c = std::cos(static_cast<float>(60 * degree_factor));
  const matrix3w_t expected{{c, 0, 0, 0, 0, c, 0, 0, 0, 0, c, 0, 0, 0, 0, 1}};
  EXPECT_EQ(m, expected);
}

TEST(Rotation, GetRotation3RecoversAngleAndUnitAxis) {
  struct Case {
    float angle;
    direction3_t axis;
  } cases[] = {{30, {0, 0, 2}}, {90, {1, 0, 0}}, {135, {0, -3, 0}}, {10, {1, 2, 2}}};
  for (const Case& c : cases) {
    const rotation3_t r = getRotation3(getRotateMatrix({c.angle, c.axis}));
    // The length of the axis is lost in the matrix, so {0, 0, 2} comes back as {0, 0, 1}.
    const direction3_t unit = Normalize(c.axis);
    EXPECT_NEAR(r.angle, c.angle, 1e-3f);
    EXPECT_NEAR(r.axis.x, unit.x, 1e-5f);
    EXPECT_NEAR(r.axis.y, unit.y, 1e-5f);
    EXPECT_NEAR(r.axis.z, unit.z, 1e-5f);
  }
  // The identity has no axis to recover, hence the zero vector.
  EXPECT_TRUE((getRotation3(Imtx) == rotation3_t{0, {0, 0, 0}}));
  // A trace above 3 has no angle.
  matrix3w_t scaled = Imtx;
  // The three elements add up to 6, and (6 - 1) / 2 = 2.5 is no cosine.
  scaled.m[0] = scaled.m[5] = scaled.m[10] = 2;
  EXPECT_TRUE(getRotation3(scaled) == Irot);
}

TEST(Rotation, CalcRotation3) {
  EXPECT_TRUE((calcRotation3(IdirX, IdirY) == rotation3_t{90, {0, 0, 1}}));
  EXPECT_TRUE(calcRotation3(IdirX, IdirX) == Irot);
  // Equal, opposite and zero vectors have a zero cross product and so no axis. For opposite
  // vectors the result is therefore not the half turn; a caller who needs one has to choose an
  // axis.
  EXPECT_TRUE(calcRotation3(IdirX, IdirMX) == Irot);
  EXPECT_TRUE(calcRotation3(IdirX, direction3_t{0, 0, 0}) == Irot);
  // The cross product of z and (1, 0, 1) points along y, which gives the expected axis.
  const rotation3_t r = calcRotation3(IdirZ, Normalize(direction3_t{1, 0, 1}));
  EXPECT_NEAR(r.angle, 45.0f, 1e-4f);
  EXPECT_NEAR(r.axis.y, 1.0f, 1e-6f);
  // Turning a by the result carries it onto b.
  const direction3_t a = Normalize(direction3_t{1, 2, 3}), b = Normalize(direction3_t{-2, 1, 0.5f});
  const vector3w_t turned = getVector3w(a) * getRotateMatrix(calcRotation3(a, b));
  EXPECT_NEAR(turned.x, b.x, 1e-5f);
  EXPECT_NEAR(turned.y, b.y, 1e-5f);
  EXPECT_NEAR(turned.z, b.z, 1e-5f);
}

TEST(Camera, DefaultsAndFocalLength) {
  cameraview_t cv;
  EXPECT_EQ(cv.angle, 1.570796326794881);
  // The default is a hair below a right angle. The exact comparison notices if someone replaces it
  // with M_PI / 2.
  EXPECT_NE(cv.angle, M_PI / 2);
  EXPECT_EQ(cv.aspect, 1.3333333333333333);
  EXPECT_EQ(cv.znear, 0.1);
  EXPECT_EQ(cv.zfar, 1000.1);

  const projection_t near = getPerspective(cv);
  // The angle spans the diagonal. At about 90 degrees the half diagonal is 0.1 * tan(45) = 0.1,
  // and an aspect of 4:3 splits it into 0.08 and 0.06.
  const double want_near[6] = {-0.08, 0.08, -0.06, 0.06, 0.1, 1000.1};
  const projection_t far = getWallPaper(cv);
  // The same split at the far distance: 1000.1 * 0.8 = 800.08 and 1000.1 * 0.6 = 600.06.
  const double want_far[6] = {-800.08, 800.08, -600.06, 600.06, 0.1, 1000.1};
  const double got_near[6] = {near.left, near.right, near.bottom, near.top, near.znear, near.zfar};
  const double got_far[6] = {far.left, far.right, far.bottom, far.top, far.znear, far.zfar};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(got_near[i], want_near[i], 1e-12) << i;
    EXPECT_NEAR(got_far[i], want_far[i], 1e-9) << i;
  }
  // The window's half diagonal is d * tan(angle / 2).
  EXPECT_NEAR(std::hypot(near.right, near.top), 0.1 * std::tan(cv.angle / 2), 1e-15);

  // A 36 x 24 mm frame has a half diagonal of 21.633 mm, which equals the focal length at 90
  // degrees. For 50 mm the angle is 2 * atan(21.633 / 50) = 0.8167.
  EXPECT_NEAR(cv.get35mmFocalLengthFromAngle(), 21.633, 1e-3);
  cv.setAngleFrom35mmFocalLength(50);
  EXPECT_NEAR(cv.angle, 0.816692, 1e-6);
  EXPECT_NEAR(cv.angle * radian_factor, 46.79, 1e-2);
  EXPECT_NEAR(cv.get35mmFocalLengthFromAngle(), 50.0, 1e-12);
  cv.setAspectRatio(1920, 1080);
  EXPECT_EQ(cv.aspect, 1920.0 / 1080.0);
}

TEST(Projection, PerspectiveMatrixAndInverse) {
  // With near 1 and far 1000, m[10] is -1001 / 999 and m[14] is -2000 / 999. The -1 in m[11]
  // copies -z into w for the later division.
  const projection_t p{-1, 1, -1, 1, 1, 1000};
  const matrix3w_t m = getPerspectiveMatrix(p);
  EXPECT_EQ(m.m[0], 1.0f);
  EXPECT_EQ(m.m[5], 1.0f);
  EXPECT_NEAR(m.m[10], -1.002002f, 1e-6f);
  EXPECT_EQ(m.m[11], -1.0f);
  EXPECT_NEAR(m.m[14], -2.002002f, 1e-6f);
  EXPECT_EQ(m.m[15], 0.0f);

  const projection_t q = getPerspective(cameraview_t{});
  expect_matrix_near(getPerspectiveMatrix(q) * getPerspectiveInvert(q), Imtx, 1e-5f);
  // An off-centre window, so the inverse must also undo the shift terms that are zero in the
  // symmetric case.
  const projection_t skew{-0.5, 2, -1, 0.25, 0.5, 50};
  expect_matrix_near(getPerspectiveMatrix(skew) * getPerspectiveInvert(skew), Imtx, 1e-5f);
  // A point on the near plane lands on the near face of the clip cube.
  const vector3w_t clip = vector3w_t{1, 1, -1, 1} * m;
  EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-6f);
}

TEST(Projection, OrthoMatrixAndInverse) {
  orthoview_t ov;
  ov.setAspectRatio(1.0, 1.0);
  ov.znear = -1.0;
  ov.zfar = 1.0;
  const projection_t p = getOrtho(ov);
  EXPECT_EQ(p.left, -1.0);
  EXPECT_EQ(p.right, 1.0);
  EXPECT_EQ(p.bottom, -1.0);
  EXPECT_EQ(p.top, 1.0);
  EXPECT_EQ(p.znear, -1.0);
  EXPECT_EQ(p.zfar, 1.0);
  // A box from -1 to 1 changes nothing except the sign of z, because the view looks along -z.
  matrix3w_t flipped = Imtx;
  flipped.m[10] = -1;
  EXPECT_EQ(getOrthoMatrix(p), flipped);

  ov.setAspectRatio(1280, 1024);
  // The height stays at 1 to each side and the width follows the aspect: 1280 / 1024 = 1.25.
  EXPECT_EQ(getOrtho(ov).right, 1.25);
  const projection_t box{-3, 5, -2, 7, 0.5, 80};
  expect_matrix_near(getOrthoMatrix(box) * getInvertOrthoMatrix(box), Imtx, 1e-6f);
}

TEST(Projection, SlantAndEquiangular) {
  const matrix3w_t s = getSlantMatrix(2, 4, 0.5f);
  const matrix3w_t want{{1, 0, 0, 0, 0, 0.5f, 0, 0, -0.5f, -0.5f, 0.25f, 0, 0, 0, 0, 1}};
  EXPECT_EQ(s, want);
  // m[10] is 1 divided by the larger of the first two arguments, so their order does not matter.
  // If the first is not a number, the second is used: 1 / 2 = 0.5.
  EXPECT_EQ(getSlantMatrix(4, 2, 0).m[10], 0.25f);
  EXPECT_EQ(getSlantMatrix(std::numeric_limits<float>::quiet_NaN(), 2, 0).m[10], 0.5f);
  const matrix3w_t e = getEquiangularMatrix(2, 4, 0);
  EXPECT_EQ(e.m[0], 1.0f);
  EXPECT_EQ(e.m[1], 0.0f);
  EXPECT_EQ(e.m[8], -1.0f);
  EXPECT_EQ(e.m[5], 0.5f);
  EXPECT_EQ(e.m[2], -0.125f);
}

TEST_F(GlMatrixPeer, RotateMatchesGlRotate) {
  struct Case {
    float angle;
    direction3_t axis;
  } cases[] = {{90, {0, 0, 1}}, {-90, {1, 0, 0}}, {33, {1, 2, 3}}, {200, {0, -5, 1}}, {0, {0, 1, 0}}};
  for (const Case& c : cases) {
    // glRotatef multiplies the current matrix, so the result of the previous case has to go first.
    glLoadIdentity();
    glRotatef(c.angle, c.axis.x, c.axis.y, c.axis.z);
    expect_matrix_near(getRotateMatrix({c.angle, c.axis}), modelview(), 1e-6f);
  }
}

TEST_F(GlMatrixPeer, FrustumAndOrthoMatchOpenGl) {
  const projection_t cases[] = {{-1, 1, -1, 1, 1, 1000}, {-0.08, 0.08, -0.06, 0.06, 0.1, 1000.1}, {-3, 5, -2, 7, 0.5, 80}};
  for (const projection_t& p : cases) {
    glLoadIdentity();
    // Built on the modelview stack and not the projection stack, so modelview() can read it.
    glFrustum(p.left, p.right, p.bottom, p.top, p.znear, p.zfar);
    expect_matrix_near(getPerspectiveMatrix(p), modelview(), 1e-5f);
    glLoadIdentity();
    glOrtho(p.left, p.right, p.bottom, p.top, p.znear, p.zfar);
    expect_matrix_near(getOrthoMatrix(p), modelview(), 1e-6f);
  }
  // OpenGL rejects bad planes with an error and leaves the matrix alone; this shows that all cases
  // were accepted.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
