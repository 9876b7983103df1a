/*
 * Turns rotations and view settings into 4x4 float matrices for row vectors, and rotation matrices
 * back into an axis and an angle. View settings first become a projection_t, the six bounds of the
 * visible volume, from which the perspective and parallel matrices and their inverses are made.
 * Those four are computed in double and narrowed only at the end. Rotation angles are in degrees,
 * while the camera's opening angle is in radians.
 */
#include "libgr/projection.h"

#include <algorithm>
#include <cmath>

#include "libgr/constants.h"
#include "libgr/vecmath.h"

namespace libgr {

namespace {
// The glRotate matrix, laid out for row vectors.
matrix3w_t getRotateMatrix_from_OpenGL(float angle, const direction3_t& axis) {
  const float theta = static_cast<float>(angle * degree_factor);
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // The formula below holds only for an axis of length 1.
  const direction3_t u = Normalize(axis);
  const float v[3] = {u.x, u.y, u.z};
  // Signs are for row vectors: with 90 degrees about z, row 0 becomes about (0, 1, 0), so x turns
  // into y.
  const float skew[3][3] = {{0.0f, u.z, -u.y}, {-u.z, 0.0f, u.x}, {u.y, -u.x, 0.0f}};
  matrix3w_t m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const float outer = v[i] * v[j];
      const float identity = i == j ? 1.0f : 0.0f;
      m.m[4 * i + j] = s * skew[i][j] + (c * (identity - outer) + outer);
    }
  m.m[15] = 1.0f;
  return m;
}

matrix3w_t from_doubles(const double (&e)[16]) {
  matrix3w_t m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(e[i]);
  return m;
}
}  // namespace

matrix3w_t getRotateMatrix(const rotation3_t& r) { return getRotateMatrix_from_OpenGL(r.angle, r.axis); }

rotation3_t getRotation3(const matrix3w_t& m) {
  // The diagonal of a rotation sums to 1 + 2 cos. For 90 degrees about z it is 0 + 0 + 1, so the
  // cosine is 0.
  const float cosine = ((m.m[0] + m.m[5]) + m.m[10] - 1.0f) * 0.5f;
  const float theta = std::acos(cosine);
  const float angle = static_cast<float>(theta * radian_factor);
  // Rounding can push the cosine just past 1, where acos gives NaN.
  if (!std::isfinite(angle)) return Irot;
  // Mirrored elements differ by twice the sine times an axis component; normalizing removes that
  // common factor.
  return {angle, Normalize(direction3_t{m.m[6] - m.m[9], m.m[8] - m.m[2], m.m[1] - m.m[4]})};
}

// Both directions must have length 1, because their dot product is used directly as the cosine.
rotation3_t calcRotation3(const direction3_t& a, const direction3_t& b) {
  const direction3_t axis = CrossProduct(a, b);
  const float len = Length(axis);
  // Without a cross product there is no axis to divide out.
  if (len == 0.0f) return Irot;
  // Rounding can put the dot product of nearly parallel unit vectors past 1.
  const float cosine = std::clamp(DotProduct(a, b), -1.0f, 1.0f);
  const float angle = static_cast<float>(std::acos(cosine) * radian_factor);
  return {angle, axis * (1.0f / len)};
}

cameraview_t::cameraview_t() : angle(1.570796326794881), aspect(1.3333333333333333), znear(0.1), zfar(1000.1) {}

void cameraview_t::setAspectRatio(double width, double height) { aspect = width / height; }

// The angle spans the full diagonal, so half of it belongs to the half diagonal. The getter below
// is the exact inverse.
void cameraview_t::setAngleFrom35mmFocalLength(double focal) {
  angle = 2.0 * std::atan2(film35mm_half_diagonal, focal);
}

double cameraview_t::get35mmFocalLengthFromAngle() const { return film35mm_half_diagonal / std::tan(0.5 * angle); }

void orthoview_t::setAspectRatio(double width, double height) { aspect = width / height; }

projection_t getPerspective(const cameraview_t& cv) {
  // Splits the half diagonal at the far plane into height and width. With an aspect of 4/3 the
  // root is 5/3, so the half height is 0.6 and the half width 0.8 of it.
  const double h = std::tan(0.5 * cv.angle) * cv.zfar / std::sqrt(cv.aspect * cv.aspect + 1.0);
  // Similar triangles scale the far-plane extent down to the near plane.
  const double k = cv.znear / cv.zfar;
  const double right = cv.aspect * h * k;
  const double top = h * k;
  return {-right, right, -top, top, cv.znear, cv.zfar};
}

// Same extent as in getPerspective, but left at far-plane size, without the scaling to the near
// plane.
projection_t getWallPaper(const cameraview_t& cv) {
  const double h = std::tan(0.5 * cv.angle) * cv.zfar / std::sqrt(cv.aspect * cv.aspect + 1.0);
  const double right = cv.aspect * h;
  return {-right, right, -h, h, cv.znear, cv.zfar};
}

// The bounds must differ pairwise. A point at z = -n ends at depth -1 and one at z = -f at 1,
// after division by w.
matrix3w_t getPerspectiveMatrix(const projection_t& p) {
  const double l = p.left, r = p.right, b = p.bottom, t = p.top, n = p.znear, f = p.zfar;
  double e[16] = {};
  e[0] = (n + n) / (r - l);
  e[5] = (n + n) / (t - b);
  e[8] = (r + l) / (r - l);
  e[9] = (t + b) / (t - b);
  e[10] = -(n + f) / (f - n);
  // Copies -z into w, which makes the later division shrink distant points.
  e[11] = -1.0;
  e[14] = f * (-2.0) * n / (f - n);
  return from_doubles(e);
}

// The closed-form inverse of getPerspectiveMatrix for the same bounds; near and far must not be
// zero.
matrix3w_t getPerspectiveInvert(const projection_t& p) {
  const double l = p.left, r = p.right, b = p.bottom, t = p.top, n = p.znear, f = p.zfar;
  double e[16] = {};
  e[0] = (r - l) / (n + n);
  e[5] = (t - b) / (n + n);
  e[11] = -(f - n) / ((f + f) * n);
  e[12] = (r + l) / (n + n);
  e[13] = (t + b) / (n + n);
  e[14] = -1.0;
  e[15] = (f + n) / ((f + f) * n);
  return from_doubles(e);
}

projection_t getOrtho(const orthoview_t& ov) { return {-ov.aspect, ov.aspect, -1.0, 1.0, ov.znear, ov.zfar}; }

matrix3w_t getOrthoMatrix(const projection_t& p) {
  const double l = p.left, r = p.right, b = p.bottom, t = p.top, n = p.znear, f = p.zfar;
  double e[16] = {};
  e[0] = 2.0 / (r - l);
  e[5] = 2.0 / (t - b);
  e[10] = -2.0 / (f - n);
  e[12] = -(r + l) / (r - l);
  e[13] = -(t + b) / (t - b);
  e[14] = -(f + n) / (f - n);
  e[15] = 1.0;
  return from_doubles(e);
}

// Maps -1 and 1 back to the bounds: x = -1 gives (l - r + r + l) / 2 = l.
matrix3w_t getInvertOrthoMatrix(const projection_t& p) {
  const double l = p.left, r = p.right, b = p.bottom, t = p.top, n = p.znear, f = p.zfar;
  double e[16] = {};
  e[0] = (r - l) * 0.5;
  e[5] = (t - b) * 0.5;
  e[10] = -(f - n) * 0.5;
  e[12] = (r + l) * 0.5;
  e[13] = (t + b) * 0.5;
  e[14] = (f + n) * (-0.5);
  e[15] = 1.0;
  return from_doubles(e);
}

matrix3w_t getEquiangularMatrix(float a, float b, float degrees) {
  const float theta = static_cast<float>(degrees * degree_factor);
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  matrix3w_t m{};
  m.m[0] = (c + c) / a;
  m.m[1] = (s + s) / b;
  m.m[2] = -0.5f / b;
  m.m[5] = 2.0f / b;
  // Opposite to the x row, so points with equal x and z get no shift from either.
  m.m[8] = -m.m[0];
  m.m[9] = -m.m[1];
  m.m[10] = -0.5f / b;
  m.m[15] = 1.0f;
  return m;
}

matrix3w_t getSlantMatrix(float a, float b, float c) {
  matrix3w_t m{};
  m.m[0] = 2.0f / a;
  m.m[5] = 2.0f / b;
  // Shifts x and y by -c per unit of z. With a = 4, b = 2, c = 0.5 and z = 2, both move by -1 and
  // the depth is 2 / 4 = 0.5.
  m.m[8] = -c;
  m.m[9] = -c;
  m.m[10] = 1.0f / (a > b ? a : b);
  m.m[15] = 1.0f;
  return m;
}

}  // namespace libgr
