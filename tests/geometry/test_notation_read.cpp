/*
 * Pins down how the stream readers of the notation treat good, odd and broken text. Tests run
 * tables of strings through a reader and compare the value, often the fail state, and the text
 * left unread. Targets start with marker values such as 9, so a field the reader did not touch can
 * be told from one it stored. The simple readers, the tag reader and mtype_reader are covered,
 * along with the compound types that check their inner tags.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "libgr/libgr.h"

using namespace libgr;

namespace {
std::string rest_of(std::istream& is) {
  // After a failure or at the end of the text, getline would read nothing. This wipes the fail
  // state, so callers check fail() first. The samples hold no zero character, so getline runs to
  // the end.
  is.clear();
  std::string rest;
  std::getline(is, rest, '\0');
  return rest;
}
}  // namespace

TEST(NotationRead, PositionReaderCases) {
  // The reader skips to "(" without looking at the tag, so dir3 is accepted for a position, and
  // ";" separates as well as ",". The closing bracket is taken when it follows directly; in "3 )"
  // it stays. A bad number stores 0 in its field, as stream extraction does, while a field missing
  // at the end of the text keeps its 9.
  struct Case {
    const char* text;
    position3_t want;
    bool fails;
    const char* rest;
  } cases[] = {
      {"pos3(1.5, 2, -3)", {1.5f, 2, -3}, false, ""},
      {"pos3(1.5, 2, -3) next", {1.5f, 2, -3}, false, " next"},
      {"  xyz(1;2;3)", {1, 2, 3}, false, ""},
      {"dir3(1, 2, 3)", {1, 2, 3}, false, ""},
      {"pos3(1, 2, 3 )", {1, 2, 3}, false, " )"},
      {"pos3(1, a, 3)", {1, 0, 9}, true, "a, 3)"},
      {"no parenthesis here", {9, 9, 9}, true, ""},
      {"", {9, 9, 9}, true, ""},
      {"pos3(1, 2", {1, 2, 9}, true, ""},
      // The skip takes the space and the "(" together and runs on.
      {"pos3 (1, 2, 3)(4, 5, 6)", {4, 5, 6}, false, ""},
      {"pos3 (1, 2, 3)", {9, 9, 9}, true, ""},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    position3_t v{9, 9, 9};
    is >> v;
    EXPECT_EQ(v, c.want) << c.text;
    EXPECT_EQ(is.fail(), c.fails) << c.text;
    EXPECT_EQ(rest_of(is), c.rest) << c.text;
  }
}

TEST(NotationRead, RotationChecksTheAxisTag) {
  std::istringstream good("rot3(45, dir3(0, 0, 1))");
  rotation3_t r{1, {7, 7, 7}};
  good >> r;
  EXPECT_TRUE((r == rotation3_t{45, {0, 0, 1}}));
  EXPECT_EQ(rest_of(good), "");

  std::istringstream wrong("rot3(45, pos3(0, 0, 1))");
  r = {1, {7, 7, 7}};
  wrong >> r;
  // The angle is stored before the axis tag is looked at, so a wrong tag leaves a half updated
  // value. The stream does not fail, so fail() does not reveal it.
  EXPECT_TRUE((r == rotation3_t{45, {7, 7, 7}}));
  EXPECT_FALSE(wrong.fail());
  // The wrong tag has been consumed, its bracket and numbers have not.
  EXPECT_EQ(rest_of(wrong), "(0, 0, 1))");
}

TEST(NotationRead, CompoundReadersStoreOnlyWhenTagsMatch) {
  const posture3w_t before{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  // One text has a wrong first tag, the other a wrong last tag after two good parts. Neither may
  // change any part of the target.
  const char* unchanged[] = {
      "pst3w(rot3(1, 2, 3), rev3(4, 5, 6), pos3(7, 8, 9))",
      "pst3w(rev3(1, 2, 3), rev3(4, 5, 6), dir3(7, 8, 9))",
  };
  for (const char* text : unchanged) {
    std::istringstream is(text);
    posture3w_t p = before;
    is >> p;
    EXPECT_EQ(p, before) << text;
  }
  std::istringstream all("pst3w(rev3(1, 2, 3), rev3(4, 5, 6), pos3(7, 8, 9))");
  posture3w_t p = before;
  all >> p;
  EXPECT_EQ(p, (posture3w_t{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  EXPECT_EQ(rest_of(all), "");

  std::istringstream inertial("irt3(rev3(1, 2, 3), dir3(4, 5, 6))");
  inertial3_t i{{9, 9, 9}, {9, {9, 9, 9}}};
  inertial >> i;
  // The tag dir3 stands where srt3 belongs, so even the correctly read first part is thrown away.
  EXPECT_EQ(i, (inertial3_t{{9, 9, 9}, {9, {9, 9, 9}}}));

  // A box keeps the part it read before a wrong tag.
  std::istringstream box("box2(pos2(1, 2), dir2(3, 4))");
  box2_t b{{9, 9}, {9, 9}};
  box >> b;
  EXPECT_EQ(b, (box2_t{{1, 2}, {9, 9}}));
}

TEST(NotationRead, TagReading) {
  // Blanks are dropped even inside a tag, but a tab ends it, here before it has begun. A tag takes
  // at most 16 characters: of the 17 letters a to q, the q is left over. The ending character
  // itself stays in the stream.
  struct Case {
    const char* text;
    e_mtype_t want;
    const char* rest;
  } cases[] = {
      {"col3a(", mtype_col3a, "("},
      {"projection(", mtype_projection, "("},
      {"pos2ul(", mtype_pos2ul, "("},
      {"\tpos3(", mtype_none, "\tpos3("},
      {"foo(", mtype_none, "("},
      {"  pos 3(", mtype_pos3, "("},
      {"abcdefghijklmnopq(", mtype_none, "q("},
      {"dir3,", mtype_dir3, ","},
      {"mtx3w", mtype_mtx3w, ""},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    // The reader has to switch skipping of white space back on even if the caller had it off.
    is.unsetf(std::ios_base::skipws);
    e_mtype_t code = mtype_float;
    is >> code;
    EXPECT_EQ(code, c.want) << c.text;
    EXPECT_TRUE(is.flags() & std::ios_base::skipws);
    EXPECT_EQ(rest_of(is), c.rest) << c.text;
  }
  EXPECT_EQ(get_mtype("dir3"), mtype_dir3);
  // The whole name must match; a prefix is not enough.
  EXPECT_EQ(get_mtype("dir"), mtype_none);
  EXPECT_EQ(get_mtype(""), mtype_none);
  EXPECT_EQ(get_mtype(nullptr), mtype_none);
  EXPECT_EQ(get_mtype("col1aub"), mtype_col1aub);
}

TEST(NotationRead, MtypeReaderCases) {
  // An unknown tag is skipped up to the first ")", without counting nested brackets, so
  // "abc(pos3(1, 2, 3)) rest" leaves ") rest". Such a reader writes nothing.
  struct Case {
    const char* text;
    e_mtype_t code;
    const char* written;
    const char* rest;
  } cases[] = {
      {"col3a(1, 0, 0, 1)", mtype_col3a, "col3a(1.000000, 0.000000, 0.000000, 1.000000)", ""},
      {"float(2.5)", mtype_float, "float(2.500000)", ""},
      {"box2(pos2(0, 0), pos2(1, 1))", mtype_box2, "box2(pos2(0.000000, 0.000000), pos2(1.000000, 1.000000))", ""},
      {"abc(1, 2) rest", mtype_none, "", " rest"},
      {"abc(pos3(1, 2, 3)) rest", mtype_none, "", ") rest"},
      {"col1ub(7f)", mtype_col1ub, "col1ub(7f)", ""},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    mtype_reader r;
    is >> r;
    EXPECT_EQ(r.m_type, c.code) << c.text;
    std::ostringstream os;
    os << r;
    EXPECT_EQ(os.str(), c.written) << c.text;
    EXPECT_EQ(rest_of(is), c.rest) << c.text;
  }
  std::istringstream is("col3a(1, 0, 0, 1)");
  mtype_reader r;
  is >> r;
  // m_type says which member of m_value may be read; here it is the colour.
  EXPECT_EQ(r.m_value.col3a, (color3a_t{1, 0, 0, 1}));
}

TEST(NotationRead, ByteColoursReadTheWrittenHexForm) {
  // Two hex digits make one channel, in field order: ff, 80, 00, ff become 255, 128, 0, 255. A
  // channel is stored once both digits are good, so "8g" and a lone "f" leave the 9 in place. The
  // "0x" that a writer with showbase puts before the tag does no harm.
  struct Case {
    const char* text;
    color3aub_t want;
    bool fails;
  } cases[] = {
      {"col3aub(ff8000ff)", {255, 128, 0, 255}, false},
      {"0xcol3aub(ff8000ff)", {255, 128, 0, 255}, false},
      {"col3aub(FF8000FF)", {255, 128, 0, 255}, false},
      {"col3aub(ff80", {255, 128, 9, 9}, true},
      {"col3aub(ff8g00ff)", {255, 9, 9, 9}, true},
      {"col3aub(f", {9, 9, 9, 9}, true},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    color3aub_t v{9, 9, 9, 9};
    is >> v;
    EXPECT_EQ(v, c.want) << c.text;
    EXPECT_EQ(is.fail(), c.fails) << c.text;
  }
}

TEST(NotationRead, MatrixReadsAcrossLines) {
  // Mixes the tabs and line ends of the written form with a "\r\n", all of which must pass as
  // white space between numbers.
  std::istringstream is("mtx3w(\t1, 2, 3, 4,\n\t5, 6, 7, 8,\r\n\t9, 10, 11, 12,\n\t13, 14, 15, 16) tail");
  matrix3w_t m{};
  is >> m;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i + 1.0f);
  EXPECT_EQ(rest_of(is), " tail");
}
