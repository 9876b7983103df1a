/*
 * Float arithmetic on directions, positions, homogeneous vectors and 4x4 matrices. Matrices are
 * stored row by row, and a vector is normally put on the left, so elements 12 to 14 act as the
 * translation when w is 1. Normalizing goes through one helper that maps a zero vector to zero,
 * and rounding up to a grid builds on truncation to it. Determinant and inverse work on the
 * generic matrix form that getTMatrix returns.
 */
#include "libgr/vecmath.h"

#include <cmath>

namespace libgr {

namespace {
direction3_t unit(float x, float y, float z) {
  const float len = std::sqrt(x * x + y * y + z * z);
  // Avoids dividing by zero; callers can get a zero vector back instead of a unit one.
  if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
  const float k = 1.0f / len;
  return {x * k, y * k, z * k};
}

// Truncation toward zero to a multiple of q, as modff's integral part.
float truncate_to(float v, float r, float q) {
  // The caller passes r as 1 / q, so q must not be zero. For v = 7.3 and q = 0.5, 14.6 is cut to
  // 14 and gives 7.0; -7.3 gives -7.0.
  float whole;
  std::modf(v * r, &whole);
  return whole * q;
}

// Here r is v already truncated, and q is taken as positive. 7.3 goes from 7.0 up to 7.5, while
// -7.3 stays at -7.0, which already lies above it. Exact multiples do not move.
float roundup_from(float v, float r, float q) { return v > r ? r + q : r; }
}  // namespace

direction3_t Normalize(const direction3_t& d) { return unit(d.x, d.y, d.z); }
direction3_t Normalize(const position3_t& p) { return unit(p.x, p.y, p.z); }
vector3w_t Normalize(const vector3w_t& v) {
  const direction3_t d = unit(v.x, v.y, v.z);
  // The result is a direction whatever w was, so translations no longer affect it.
  return {d.x, d.y, d.z, 0.0f};
}

direction3_t CrossProduct(const direction3_t& a, const direction3_t& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Uses two consecutive edges. The points (0,0,0), (1,0,0), (0,1,0) give (0, 0, 1), so
// counterclockwise order faces the viewer; the length is twice the triangle's area.
direction3_t CrossProduct(const position3_t& p0, const position3_t& p1, const position3_t& p2) {
  return CrossProduct(p1 - p0, p2 - p1);
}

// Points on one line have no normal and give the zero vector.
direction3_t CrossProductWithNormalize(const position3_t& p0, const position3_t& p1,
                                       const position3_t& p2) {
  return Normalize(CrossProduct(p0, p1, p2));
}

float DotProduct(const direction3_t& a, const direction3_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Length(const direction3_t& d) { return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z); }

float ScalarTriProduct(const direction3_t& a, const direction3_t& b, const direction3_t& c) {
  return DotProduct(CrossProduct(a, b), c);
}

// Six times the signed volume of the tetrahedron, so zero means that the four points lie in one
// plane.
float ScalarTriProduct(const position3_t& p0, const position3_t& p1, const position3_t& p2,
                       const position3_t& p3) {
  return ScalarTriProduct(p1 - p0, p2 - p0, p3 - p0);
}

position3_t round_to_quotient(const position3_t& v, float q) {
  const float r = 1.0f / q;
  return {truncate_to(v.x, r, q), truncate_to(v.y, r, q), truncate_to(v.z, r, q)};
}

// Each axis has its own step, and none of the three may be zero.
position3_t round_to_quotient(const position3_t& v, const direction3_t& q) {
  return {truncate_to(v.x, 1.0f / q.x, q.x), truncate_to(v.y, 1.0f / q.y, q.y),
          truncate_to(v.z, 1.0f / q.z, q.z)};
}

direction3_t round_to_quotient(const direction3_t& v, float q) {
  const float r = 1.0f / q;
  return {truncate_to(v.x, r, q), truncate_to(v.y, r, q), truncate_to(v.z, r, q)};
}

direction3_t round_to_quotient(const direction3_t& v, const direction3_t& q) {
  return {truncate_to(v.x, 1.0f / q.x, q.x), truncate_to(v.y, 1.0f / q.y, q.y),
          truncate_to(v.z, 1.0f / q.z, q.z)};
}

float roundup_to_quotient(float v, float q) { return roundup_from(v, truncate_to(v, 1.0f / q, q), q); }

position3_t roundup_to_quotient(const position3_t& v, float q) {
  const position3_t r = round_to_quotient(v, q);
  return {roundup_from(v.x, r.x, q), roundup_from(v.y, r.y, q), roundup_from(v.z, r.z, q)};
}

position3_t roundup_to_quotient(const position3_t& v, const direction3_t& q) {
  const position3_t r = round_to_quotient(v, q);
  return {roundup_from(v.x, r.x, q.x), roundup_from(v.y, r.y, q.y), roundup_from(v.z, r.z, q.z)};
}

direction3_t roundup_to_quotient(const direction3_t& v, float q) {
  const direction3_t r = round_to_quotient(v, q);
  return {roundup_from(v.x, r.x, q), roundup_from(v.y, r.y, q), roundup_from(v.z, r.z, q)};
}

direction3_t roundup_to_quotient(const direction3_t& v, const direction3_t& q) {
  const direction3_t r = round_to_quotient(v, q);
  return {roundup_from(v.x, r.x, q.x), roundup_from(v.y, r.y, q.y), roundup_from(v.z, r.z, q.z)};
}

position3_t SpecializeToPos(const vector3w_t& v) {
  // With w of zero there is no finite point, so the coordinates come back undivided. Otherwise (2,
  // 4, 6, 2) becomes (1, 2, 3).
  if (v.w == 0.0f) return {v.x, v.y, v.z};
  const float k = 1.0f / v.w;
  return {v.x * k, v.y * k, v.z * k};
}

direction3_t SpecializeToDir(const vector3w_t& v) { return unit(v.x, v.y, v.z); }

// A w of 1 lets the translation row act on positions; the 0 for directions below switches it off.
vector3w_t getVector3w(const position3_t& p) { return {p.x, p.y, p.z, 1.0f}; }
vector3w_t getVector3w(const direction3_t& d) { return {d.x, d.y, d.z, 0.0f}; }

matrix3w_t Transpose(const matrix3w_t& m) {
  matrix3w_t t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[4 * r + c] = m.m[4 * c + r];
  return t;
}

// Treats v as a row, so each result element runs down one column of m.
vector3w_t operator*(const vector3w_t& v, const matrix3w_t& m) {
  float out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = ((v.x * m.m[j] + v.y * m.m[4 + j]) + v.z * m.m[8 + j]) + v.w * m.m[12 + j];
  return {out[0], out[1], out[2], out[3]};
}

// Treats v as a column, which equals v * Transpose(m) apart from rounding.
vector3w_t operator*(const matrix3w_t& m, const vector3w_t& v) {
  float out[4];
  for (int r = 0; r < 4; ++r) {
    const float* row = m.m + 4 * r;
    out[r] = ((row[0] * v.x + row[1] * v.y) + row[2] * v.z) + row[3] * v.w;
  }
  return {out[0], out[1], out[2], out[3]};
}

// For row vectors v * (a * b) applies a first and then b, so the order of the factors is the order
// of the steps.
matrix3w_t operator*(const matrix3w_t& a, const matrix3w_t& b) {
  matrix3w_t c;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      const float* row = a.m + 4 * r;
      c.m[4 * r + k] = ((row[0] * b.m[k] + row[1] * b.m[4 + k]) + row[2] * b.m[8 + k]) + row[3] * b.m[12 + k];
    }
  return c;
}

float Determinant(const matrix3w_t& m) { return Determinant<4>(getTMatrix(m)); }

matrix3w_t Invert(const matrix3w_t& m) {
  const tmatrix_t<4, 4> t = getTMatrix(m);
  // The matrix must be invertible; a determinant of zero makes this factor infinite and spoils
  // every element.
  const float k = 1.0f / Determinant<4>(t);
  matrix3w_t inv;
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      // The indices are swapped on purpose: element (i, j) of an inverse comes from the minor at
      // (j, i).
      const float minor = Determinant<3>(shrink<4>(t, j, i));
      // Signs alternate like a chessboard, so (0, 0) keeps its minor and (0, 1) negates it.
      inv.m[4 * i + j] = ((i + j) % 2 == 0 ? minor : -minor) * k;
    }
  return inv;
}

}  // namespace libgr
