/*
 * Provides the linear algebra on points, directions, homogeneous vectors, matrices and colours.
 * The operand types carry the geometry: a point minus a point is a direction, a point plus a
 * direction is a point, and two points cannot be added. To transform a point or direction, lift it
 * with getVector3w, multiply it by a matrix, and bring it back with SpecializeToPos or
 * SpecializeToDir. The two vector-matrix products use opposite conventions, so the side on which
 * the vector stands matters.
 */
#pragma once
// Vector and matrix arithmetic. Sums are taken left to right in the order
// the products are written, so results are reproducible to the bit.
#include "libgr/tmatrix.h"
#include "libgr/types.h"

namespace libgr {

direction3_t Normalize(const direction3_t& d);
direction3_t Normalize(const position3_t& p);
vector3w_t Normalize(const vector3w_t& v);

// The order of the operands matters: swapping them reverses the result.
direction3_t CrossProduct(const direction3_t& a, const direction3_t& b);
direction3_t CrossProduct(const position3_t& p0, const position3_t& p1, const position3_t& p2);
direction3_t CrossProductWithNormalize(const position3_t& p0, const position3_t& p1,
                                       const position3_t& p2);
float ScalarTriProduct(const position3_t& p0, const position3_t& p1, const position3_t& p2,
                       const position3_t& p3);
float ScalarTriProduct(const direction3_t& a, const direction3_t& b, const direction3_t& c);
float DotProduct(const direction3_t& a, const direction3_t& b);
float Length(const direction3_t& d);

position3_t round_to_quotient(const position3_t& v, float q);
position3_t round_to_quotient(const position3_t& v, const direction3_t& q);
direction3_t round_to_quotient(const direction3_t& v, float q);
direction3_t round_to_quotient(const direction3_t& v, const direction3_t& q);
float roundup_to_quotient(float v, float q);
position3_t roundup_to_quotient(const position3_t& v, float q);
position3_t roundup_to_quotient(const position3_t& v, const direction3_t& q);
direction3_t roundup_to_quotient(const direction3_t& v, float q);
direction3_t roundup_to_quotient(const direction3_t& v, const direction3_t& q);

position3_t SpecializeToPos(const vector3w_t& v);
direction3_t SpecializeToDir(const vector3w_t& v);
// Homogeneous forms: a point has w = 1, a direction w = 0.
vector3w_t getVector3w(const position3_t& p);
// With w = 0 the last row of the matrix adds nothing to v x M, so a translation held there moves
// points but leaves directions unchanged.
vector3w_t getVector3w(const direction3_t& d);

// Links the two product forms below: v x M has the same components as Transpose(M) . v.
matrix3w_t Transpose(const matrix3w_t& m);
// Row vector times matrix: v x M.
vector3w_t operator*(const vector3w_t& v, const matrix3w_t& m);
// Matrix times column vector: M . v.
vector3w_t operator*(const matrix3w_t& m, const vector3w_t& v);
// With row vectors, v x (a * b) = (v x a) x b: a acts first.
matrix3w_t operator*(const matrix3w_t& a, const matrix3w_t& b);
// The Determinant template in tmatrix.h accepts only tmatrix_t, so a matrix3w_t argument selects
// this overload.
float Determinant(const matrix3w_t& m);
// Adjugate over determinant; a singular matrix gives non-finite elements.
matrix3w_t Invert(const matrix3w_t& m);

// Component-wise arithmetic.
inline direction3_t operator+(const direction3_t& a, const direction3_t& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline direction3_t operator-(const direction3_t& a, const direction3_t& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Negating 0.0 gives -0.0, where subtracting from zero would give 0.0; the two compare equal but
// differ in their bits.
inline direction3_t operator-(const direction3_t& a) { return {-a.x, -a.y, -a.z}; }
inline direction3_t operator*(const direction3_t& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline direction3_t operator*(float k, const direction3_t& a) { return {k * a.x, k * a.y, k * a.z}; }
// Divides each component instead of multiplying by 1 / k, which would round twice. No check for k
// = 0: the components then become infinite, or NaN where they were 0.
inline direction3_t operator/(const direction3_t& a, float k) { return {a.x / k, a.y / k, a.z / k}; }
inline direction3_t operator-(const position3_t& a, const position3_t& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The point must stand on the left; there is no overload for a direction plus a point.
inline position3_t operator+(const position3_t& p, const direction3_t& d) {
  return {p.x + d.x, p.y + d.y, p.z + d.z};
}
inline position3_t operator-(const position3_t& p, const direction3_t& d) {
  return {p.x - d.x, p.y - d.y, p.z - d.z};
}
inline position3_t& operator+=(position3_t& p, const direction3_t& d) { return p = p + d; }
inline position3_t& operator-=(position3_t& p, const direction3_t& d) { return p = p - d; }
// The whole sum is formed before a is written, so a += a doubles each component.
inline direction3_t& operator+=(direction3_t& a, const direction3_t& b) { return a = a + b; }
inline direction3_t& operator-=(direction3_t& a, const direction3_t& b) { return a = a - b; }
// k is a copy, so a *= a.x scales all three by the old x: (2, 3, 4) becomes (4, 6, 8).
inline direction3_t& operator*=(direction3_t& a, float k) { return a = a * k; }

// w is added too, so the sum of two points has w = 2. Scaling by 0.5 then gives their midpoint:
// (0, 0, 0, 1) + (4, 2, 0, 1) = (4, 2, 0, 2), halved to (2, 1, 0, 1).
inline vector3w_t operator+(const vector3w_t& a, const vector3w_t& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// Two points with w = 1 differ by a vector with w = 0, which is the form of a direction.
inline vector3w_t operator-(const vector3w_t& a, const vector3w_t& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline vector3w_t operator*(const vector3w_t& a, float k) {
  return {a.x * k, a.y * k, a.z * k, a.w * k};
}

// Alpha is summed like the other channels and nothing is clamped: white + white is (2, 2, 2, 2).
inline color3a_t operator+(const color3a_t& a, const color3a_t& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
// Two opaque colours differ by alpha 0, so a + (b - a) * t between them keeps alpha at 1.
inline color3a_t operator-(const color3a_t& a, const color3a_t& b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
// Scales alpha as well, so half of white is (0.5, 0.5, 0.5, 0.5), not an opaque gray.
inline color3a_t operator*(const color3a_t& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
inline color3a_t operator*(float k, const color3a_t& c) { return {k * c.r, k * c.g, k * c.b, k * c.a}; }
inline color3_t operator+(const color3_t& a, const color3_t& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline color3_t operator-(const color3_t& a, const color3_t& b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline color3_t operator*(const color3_t& c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline color3_t operator*(float k, const color3_t& c) { return {k * c.r, k * c.g, k * c.b}; }

}  // namespace libgr
