/*
 * Fixes the exact text the writers produce. written() sends a value through a fresh string stream
 * with chosen flags and precision, and the tables compare the result with literal text. Other
 * tests compare float fields with printf, check that the settings of the stream survive, and go
 * through the dump of a triangle and the names of the type codes. The readers depend on these
 * forms, so a change here concerns them too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "libgr/libgr.h"

using namespace libgr;

namespace {
template <class T>
std::string written(const T& v, std::ios_base::fmtflags extra = {}, int precision = 6) {
  std::ostringstream os;
  // Adds the flags to the defaults and clears none.
  os.setf(extra);
  os.precision(precision);
  os << v;
  return os.str();
}

// Independent peer for one fixed-format float.
std::string printf_f(double v) {
  // Enough for any finite float: 39 digits, the point, 6 decimals, a sign and the final zero make
  // 48. A much larger double would be cut off.
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}
}  // namespace

TEST(NotationWrite, QuotedForms) {
  // Floats follow the precision of the stream, so 2 gives "1.00". Bytes always take two hex
  // digits, as in "0af0", since they are written without separators. showbase puts "0x" before the
  // tag, and uppercase changes the digits but not the tag. A matrix starts each row with a tab and
  // puts a line end after the first three.
  const std::pair<std::string, std::string> cases[] = {
      {written(position3_t{1, -2.5f, 0}), "pos3(1.000000, -2.500000, 0.000000)"},
      {written(position3_t{1, -2.5f, 0}, {}, 2), "pos3(1.00, -2.50, 0.00)"},
      {written(color3a_t{1, 0.5f, 0, 1}), "col3a(1.000000, 0.500000, 0.000000, 1.000000)"},
      {written(rotation3_t{45, {0, 0, 1}}), "rot3(45.000000, dir3(0.000000, 0.000000, 1.000000))"},
      {written(color3aub_t{255, 128, 0, 255}), "col3aub(ff8000ff)"},
      {written(color3aub_t{255, 128, 0, 255}, std::ios_base::showbase), "0xcol3aub(ff8000ff)"},
      {written(color3aub_t{255, 128, 0, 255}, std::ios_base::uppercase), "col3aub(FF8000FF)"},
      {written(color3ub_t{1, 2, 3}), "col3ub(010203)"},
      {written(color1aub_t{0x0a, 0xf0}), "col1aub(0af0)"},
      {written(color1ub_t{0}), "col1ub(00)"},
      {written(position2l_t{-7, 3}), "pos2l(-7, 3)"},
      {written(direction2ul_t{4294967295u, 0}), "dir2ul(4294967295, 0)"},
      {written(dim2_t{640, 18446744073709551615ull}, std::ios_base::hex), "dim2(640, 18446744073709551615)"},
      {written(texcoord1_t{0.25f}), "txc1(0.250000)"},
      {written(projection_t{-1, 1, -2, 2, 0.1, 1000.1}),
       "projection(-1.000000, 1.000000, -2.000000, 2.000000, 0.100000, 1000.100000)"},
      {written(box2_t{{0, 0}, {1, 1}}), "box2(pos2(0.000000, 0.000000), pos2(1.000000, 1.000000))"},
      {written(posture3w_t{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}),
       "pst3w(rev3(1.000000, 2.000000, 3.000000), rev3(4.000000, 5.000000, 6.000000), "
       "pos3(7.000000, 8.000000, 9.000000))"},
      {written(inertial3_t{{1, 2, 3}, {4, {0, 1, 0}}}),
       "irt3(rev3(1.000000, 2.000000, 3.000000), srt3(4.000000, dir3(0.000000, 1.000000, 0.000000)))"},
      {written(Imtx), "mtx3w(\t1.000000, 0.000000, 0.000000, 0.000000,\n"
                      "\t0.000000, 1.000000, 0.000000, 0.000000,\n"
                      "\t0.000000, 0.000000, 1.000000, 0.000000,\n"
                      "\t0.000000, 0.000000, 0.000000, 1.000000)"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(NotationWrite, FloatFieldsMatchPrintf) {
  // Chosen for size and rounding: 3.0e7 must not switch to an exponent, 1.0e-7 shrinks to
  // 0.000000, and 16777217 becomes 16777216 because a float has 24 bits of precision.
  const float values[] = {0.1f, -1234.5678f, 3.0e7f, 1.0e-7f, 16777217.0f};
  for (float v : values) {
    EXPECT_EQ(written(texcoord1_t{v}), "txc1(" + printf_f(v) + ")");
  }
}

TEST(NotationWrite, WriterLeavesFlagsPrecisionAndFill) {
  std::ostringstream os;
  // Settings that differ from what the writers need, so a forgotten restore shows up.
  os.setf(std::ios_base::scientific, std::ios_base::floatfield);
  os.setf(std::ios_base::showbase | std::ios_base::hex | std::ios_base::uppercase);
  os.precision(3);
  os.fill('*');
  const std::ios_base::fmtflags before = os.flags();
  os << position3_t{1, 2, 3} << ' ' << color3aub_t{1, 2, 3, 4} << ' ' << Imtx << ' ' << dim3_t{10, 11, 12};
  EXPECT_EQ(os.flags(), before);
  EXPECT_EQ(os.precision(), 3);
  EXPECT_EQ(os.fill(), '*');
  os.str("");
  // Shows that the restored settings also work: scientific, three decimals, capital E.
  os << 0.5;
  EXPECT_EQ(os.str(), "5.000E-01");
}

TEST(NotationWrite, TriangleDumpsTenLines) {
  triangle_t t{};
  t.m = Imtx;
  t.surface = {0, 0, 1, 0};
  t.lines[0] = {1, 0, 0};
  t.p[2] = {1, 1, 0};
  t.rows[1][1] = 2.5f;
  std::ostringstream os;
  os << t;
  const std::string lines = os.str();
  // One line for the surface, four for the matrix, one each for the lines and the points, and
  // three for the bare rows: 1 + 4 + 1 + 1 + 3 = 10.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10);
  std::istringstream in(lines);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "s: surface(0.000000, 0.000000, 1.000000, 0.000000)");
  // Goes through the four matrix lines and keeps the last, which ends with the closing bracket.
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  EXPECT_EQ(line, "\t0.000000, 0.000000, 0.000000, 1.000000)");
  std::getline(in, line);
  EXPECT_EQ(line, "l: line2d(1.000000, 0.000000, 0.000000)line2d(0.000000, 0.000000, 0.000000)"
                  "line2d(0.000000, 0.000000, 0.000000)");
  std::getline(in, line);
  // rfind with position 0 can match at the start only, so this tests the beginning of the line.
  EXPECT_EQ(line.rfind("p: pos3(0.000000", 0), 0u);
  EXPECT_NE(line.find(")pos3(1.000000, 1.000000, 0.000000)"), std::string::npos);
  // The bare rows use the stream's own format.
  std::getline(in, line);
  EXPECT_EQ(line, "0, 0, 0");
  std::getline(in, line);
  EXPECT_EQ(line, "0, 2.5, 0");
}

TEST(NotationWrite, TypeCodes) {
  // The line end is part of the text for "no type" and "range over". There are 37 samples and
  // float, so mtype_none is 38 and 39 is the first code past the table; -1 is the first below it.
  const std::pair<e_mtype_t, std::string> cases[] = {
      {mtype_col3a, "col3a"},
      {mtype_projection, "projection"},
      {mtype_float, "float"},
      {mtype_none, "no type\n"},
      {static_cast<e_mtype_t>(39), "range over\n"},
      {static_cast<e_mtype_t>(-1), "range over\n"},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(written(code), want);
  // The table is indexed by code, so its entries must stand in code order, the one for mtype_none
  // included.
  for (int i = 0; i <= mtype_none; ++i) EXPECT_EQ(mtype_table[i].code, i);
}
