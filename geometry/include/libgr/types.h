/*
 * Declares the records the geometry functions take and return. Points, directions and colours are
 * separate types even where their fields match, so overloads can tell them apart and passing one
 * for another does not compile. Larger records are composed of smaller ones. The assertions at the
 * end stop the build when a change disturbs the sizes or offsets that uploads rely on. A plain
 * local declaration of a record without default values or a constructor leaves its fields
 * indeterminate, while T value{} zeroes them.
 */
#pragma once
// Value types of the geometry library: plain aggregates copied by value.
// The vector and colour types are arrays of floats in memory, because
// records holding them are uploaded to OpenGL as plain floats. Equality is
// exact, field by field.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace libgr {

struct position3_t {
  float x, y, z;
  // The defaulted comparison follows float rules, not bits: a NaN field makes a value unequal even
  // to itself, and 0.0 equals -0.0. The same holds for the other float and double records.
  bool operator==(const position3_t&) const = default;
};
// Has the same fields as position3_t but other arithmetic in vecmath.h: a direction can be added
// to a point or scaled, and a translation does not move it.
struct direction3_t {
  float x, y, z;
  bool operator==(const direction3_t&) const = default;
};
struct vector3w_t {
  float x, y, z, w;
  bool operator==(const vector3w_t&) const = default;
};

struct position2_t {
  float x, y;
  bool operator==(const position2_t&) const = default;
};
struct direction2_t {
  float x, y;
  bool operator==(const direction2_t&) const = default;
};
struct position2l_t {
  std::int32_t x, y;
  bool operator==(const position2l_t&) const = default;
};
struct direction2l_t {
  std::int32_t x, y;
  bool operator==(const direction2l_t&) const = default;
};
// Unsigned fields wrap: 0u - 1u is 4294967295, so compare before subtracting when the result could
// fall below zero.
struct position2ul_t {
  std::uint32_t x, y;
  bool operator==(const position2ul_t&) const = default;
};
struct direction2ul_t {
  std::uint32_t x, y;
  bool operator==(const direction2ul_t&) const = default;
};
// Each field holds -32768 to 32767, and a wider run-time integer in a brace list is rejected as
// narrowing.
struct position2s_t {
  std::int16_t x, y;
  bool operator==(const position2s_t&) const = default;
};

struct color3_t {
  float r, g, b;
  bool operator==(const color3_t&) const = default;
};
struct color3a_t {
  float r, g, b, a;
  bool operator==(const color3a_t&) const = default;
};
struct color3ub_t {
  unsigned char r, g, b;
  bool operator==(const color3ub_t&) const = default;
};
// The bytes lie in memory in the order r, g, b, a on any machine, which reading them as one 32-bit
// integer would not give.
struct color3aub_t {
  unsigned char r, g, b, a;
  bool operator==(const color3aub_t&) const = default;
};
struct color1ub_t {
  unsigned char l;
  bool operator==(const color1ub_t&) const = default;
};
struct color1aub_t {
  unsigned char l, a;
  bool operator==(const color1aub_t&) const = default;
};

// Four rows of four floats; element (row r, column c) is m[4 * r + c].
struct matrix3w_t {
  // With row vectors, m[12], m[13] and m[14] hold the translation, because the last row is
  // multiplied by w. Element (3, 1), the shift along y, is m[4 * 3 + 1] = m[13].
  float m[16];
  bool operator==(const matrix3w_t&) const = default;
};

// R x C floats stored by rows; element (r, c) is m[C * r + c].
template <std::size_t R, std::size_t C>
struct tmatrix_t {
  // The row index is multiplied by the column count C, not by R: in a 2 x 3 matrix the last
  // element (1, 2) is m[3 * 1 + 2] = m[5].
  float m[R * C];
  bool operator==(const tmatrix_t&) const = default;
};

struct quaternion_t {
  float x, y, z, w;
  bool operator==(const quaternion_t&) const = default;
};
// Angle in degrees about an axis of any length.
struct rotation3_t {
  // The angle comes first, as in the arguments of glRotatef; a brace list must give it before the
  // axis.
  float angle;
  direction3_t axis;
  bool operator==(const rotation3_t&) const = default;
};
struct straight3_t {
  float length;
  direction3_t dir;
  bool operator==(const straight3_t&) const = default;
};
struct polarpos3_t {
  float r, theta, phi;
  bool operator==(const polarpos3_t&) const = default;
};
struct angles3_t {
  float x, y, z;
  bool operator==(const angles3_t&) const = default;
};
struct revolution3_t {
  float x, y, z;
  bool operator==(const revolution3_t&) const = default;
};
struct posture3w_t {
  revolution3_t rev0;
  revolution3_t rev1;
  position3_t pos;
  bool operator==(const posture3w_t&) const = default;
};
struct inertial3_t {
  revolution3_t rev;
  straight3_t srt;
  bool operator==(const inertial3_t&) const = default;
};

struct texcoord1_t {
  float s;
  bool operator==(const texcoord1_t&) const = default;
};
struct texcoord2_t {
  float s, t;
  bool operator==(const texcoord2_t&) const = default;
};
struct texcoord2q_t {
  float s, t, q;
  bool operator==(const texcoord2q_t&) const = default;
};
struct texcoord3_t {
  float s, t, r;
  bool operator==(const texcoord3_t&) const = default;
};
struct texcoord3q_t {
  float s, t, r, q;
  bool operator==(const texcoord3q_t&) const = default;
};

struct box2_t {
  position2_t p0, p1;
  bool operator==(const box2_t&) const = default;
};
struct box3_t {
  position3_t p0, p1;
  bool operator==(const box3_t&) const = default;
};
// With 64-bit fields the product of two 32-bit sizes cannot overflow: 100000 x 100000 is
// 10000000000, past the 32-bit limit of 4294967295.
struct dim2_t {
  std::uint64_t w, h;
  bool operator==(const dim2_t&) const = default;
};
struct dim3_t {
  std::uint64_t w, h, d;
  bool operator==(const dim3_t&) const = default;
};

// Plane a*x + b*y + c*z + d = 0.
struct surface_t {
  // Scaling all four by the same non-zero factor describes the same plane but compares unequal: z
  // = 2 is both (0, 0, 1, -2) and (0, 0, 2, -4).
  float a, b, c, d;
  bool operator==(const surface_t&) const = default;
};
// Line a*x + b*y + c = 0.
struct line2d_t {
  float a, b, c;
  bool operator==(const line2d_t&) const = default;
};
struct line3d_t {
  direction3_t dir;
  matrix3w_t m0;
  matrix3w_t m1;
  bool operator==(const line3d_t&) const = default;
};
struct triangle_t {
  matrix3w_t m;
  surface_t surface;
  line2d_t lines[3];
  position3_t p[3];
  float rows[3][3];
  bool operator==(const triangle_t&) const = default;
};

// A view volume as for glFrustum (perspective) or glOrtho (orthographic).
struct projection_t {
  // The order is that of the glFrustum and glOrtho arguments. The fields are doubles, so precision
  // is lost only when a matrix3w_t of floats is made from them.
  double left, right, bottom, top, znear, zfar;
  bool operator==(const projection_t&) const = default;
};

// A perspective camera; angle is the diagonal angle of view in radians.
struct cameraview_t {
  double angle, aspect, znear, zfar;
  // Declaring a constructor means this type is no aggregate: a brace list of four numbers does not
  // compile, so construct it first and then set the fields.
  cameraview_t();
  void setAspectRatio(double width, double height);
  void setAngleFrom35mmFocalLength(double focal);
  double get35mmFocalLengthFromAngle() const;
  bool operator==(const cameraview_t&) const = default;
};

struct orthoview_t {
  // Default values keep this an aggregate: orthoview_t{2.0} sets aspect and leaves znear at -1 and
  // zfar at 1.
  double aspect = 1.0, znear = -1.0, zfar = 1.0;
  void setAspectRatio(double width, double height);
  bool operator==(const orthoview_t&) const = default;
};

// True when T has no room for padding or a hidden pointer beside N floats, and can be copied as
// raw bytes. It checks size and layout, not the types of the members.
template <class T, std::size_t N>
constexpr bool is_float_record_v =
    std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T> && sizeof(T) == N * sizeof(float);

// At 12 bytes each, an array of n points is 3 * n tightly packed floats.
static_assert(is_float_record_v<position3_t, 3>);
static_assert(is_float_record_v<direction3_t, 3>);
static_assert(is_float_record_v<vector3w_t, 4>);
static_assert(is_float_record_v<position2_t, 2>);
static_assert(is_float_record_v<direction2_t, 2>);
static_assert(is_float_record_v<color3_t, 3>);
static_assert(is_float_record_v<color3a_t, 4>);
static_assert(is_float_record_v<matrix3w_t, 16>);
static_assert(is_float_record_v<tmatrix_t<4, 4>, 16>);
static_assert(is_float_record_v<rotation3_t, 4>);
static_assert(is_float_record_v<texcoord2_t, 2>);
static_assert(sizeof(color3aub_t) == 4 && sizeof(color3ub_t) == 3);
static_assert(sizeof(color1aub_t) == 2 && sizeof(color1ub_t) == 1);
// Offsets catch a reordering that the size cannot: with axis before angle, rotation3_t would still
// take 16 bytes, but axis would start at 0.
static_assert(offsetof(vector3w_t, w) == 12 && offsetof(color3a_t, a) == 12 && offsetof(rotation3_t, axis) == 4);
// The brace lists in constants.h rely on aggregate initialisation, so a constructor added to one
// of these types stops the build here.
static_assert(std::is_aggregate_v<position3_t> && std::is_aggregate_v<color3a_t> &&
              std::is_aggregate_v<matrix3w_t>);

}  // namespace libgr
