/*
 * Checks the string helpers: trimming line ends, splitting and joining tokens, prefix comparison,
 * copying between containers, wide-character conversion and small stream writers. Helpers that
 * write into an argument are given old contents first, which shows whether they append, replace or
 * leave it alone. The stream tests check the text and also the flags, fill and width left behind,
 * because later insertions on the same stream depend on them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "libutils/strutil.h"

using namespace libutils;
using namespace std::string_literals;

TEST(StrUtil, ChopAndChop2) {
  // Only the trailing run of CR and LF goes, in any mixture. A space ends the run, and the CR
  // inside "a\rb" stays.
  const std::pair<std::string, std::string> chop_cases[] = {
      {"line\r\n", "line"}, {"line\n\r\n", "line"}, {"\r\n\n\r", ""}, {"line \r\n", "line "}, {"", ""},
      {"a\rb\n", "a\rb"},
  };
  // The binding copies the pair, so chop can change in while the table stays const.
  for (auto [in, want] : chop_cases) {
    chop(in);
    EXPECT_EQ(in, want);
  }
  // chop2 also removes trailing spaces, tabs and NULs, but not a vertical tab. The s suffix is
  // needed to keep the NUL inside the string.
  const std::pair<std::string, std::string> chop2_cases[] = {
      {"line\t \r", "line"}, {"line\v", "line\v"}, {"x\0\t\n\r "s, "x"}, {"caf\xc3\xa9 ", "caf\xc3\xa9"},
      {" \t", ""},
  };
  for (auto [in, want] : chop2_cases) {
    chop2(in);
    EXPECT_EQ(in, want);
  }
}

TEST(StrUtil, SeparateToken) {
  struct Case {
    std::string text;
    const char* separators;
    std::list<std::string> want;
  } cases[] = {
      {"a;b;;c", ";", {"a", "b", "", "c"}},
      {";a;", ";", {"", "a"}},
      {"", ";", {}},
      {"/usr/bin:/bin", ":", {"/usr/bin", "/bin"}},
      {"a b,c", " ,", {"a", "b", "c"}},
      {"a\0b"s, ";", {"a", "b"}},
      {"abc", ";", {"abc"}},
  };
  for (const Case& c : cases) {
    // The entry already in the list must survive, as tokens are appended.
    std::list<std::string> got{"kept"};
    separate_token(got, c.text, c.separators);
    std::list<std::string> want = c.want;
    want.push_front("kept");
    EXPECT_EQ(got, want) << c.text;
  }
}

TEST(StrUtil, SeparateFirstToken) {
  std::pair<std::string, std::string> pair{"old", "old"};
  // Only the first separator splits, so the second '=' stays in the value.
  EXPECT_TRUE(separate_first_token(pair, "key=value=x", '='));
  EXPECT_EQ(pair.first, "key");
  EXPECT_EQ(pair.second, "value=x");
  pair = {"old", "old"};
  // On failure the pair keeps its old contents.
  EXPECT_FALSE(separate_first_token(pair, "novalue", '='));
  EXPECT_EQ(pair.first, "old");
  // The text ends at its first NUL.
  EXPECT_FALSE(separate_first_token(pair, "key\0=value"s, '='));
  EXPECT_TRUE(separate_first_token(pair, "=v", '='));
  EXPECT_EQ(pair.first, "");
  EXPECT_EQ(pair.second, "v");
}

TEST(StrUtil, ConcatenateToken) {
  std::string out = "old";
  std::list<std::string> tokens{"a", "b", "c"};
  concatenate_token(out, tokens, ", ");
  EXPECT_EQ(out, "a, b, c");
  std::list<std::string> one{"only"};
  // The output is replaced, not extended, and a single token gets no separator.
  concatenate_token(out, one, ", ");
  EXPECT_EQ(out, "only");
  std::list<std::string> none;
  concatenate_token(out, none, ", ");
  EXPECT_EQ(out, "");
}

TEST(StrUtil, StringCmpIsAPrefixTest) {
  // 0 means that the first string starts with the second, so swapping the arguments changes the
  // answer.
  EXPECT_EQ(stringcmp("abcdef", "abc"), 0);
  EXPECT_NE(stringcmp("abc", "abcdef"), 0);
  EXPECT_EQ(stringcmp("abc", ""), 0);
  EXPECT_NE(stringcmp("abd", "abc"), 0);
}

TEST(StrUtil, ListToVectorCopies) {
  const std::list<std::string> list{"x", "yy", "zzz"};
  std::vector<std::string> v{"first"};
  // cat appends to the vector, whereas copy below replaces its contents.
  cat(v, list);
  EXPECT_EQ(v, (std::vector<std::string>{"first", "x", "yy", "zzz"}));
  std::list<std::string> source = list;
  copy(v, source);
  EXPECT_EQ(v, (std::vector<std::string>{"x", "yy", "zzz"}));
  // Starts with more slots than the list has strings, to show that the array is cut to 3.
  std::vector<const char*> ptrs{nullptr, nullptr, nullptr, nullptr, nullptr};
  makecharptrarray(ptrs, list);
  ASSERT_EQ(ptrs.size(), 3u);
  auto it = list.begin();
  // The pointers lead into the list's own strings, so they hold only while those strings live
  // unchanged.
  for (const char* p : ptrs) EXPECT_EQ(p, (it++)->c_str());
}

TEST(StrUtil, WideConversionsInUtf8) {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // Covers characters of one, two, three and four bytes.
  const std::string narrow = "K\xc3\xa4se \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x86";  // Käse 日本 🎆
  const std::wstring wide = L"K\u00e4se \u65e5\u672c \U0001F386";
  EXPECT_EQ(str2wstr(narrow), wide);
  EXPECT_EQ(wstr2str(wide), narrow);
  EXPECT_EQ(str2wstr(""), L"");
  // Three bytes per character: more than twice the count of wide characters.
  EXPECT_EQ(wstr2str(L"\u65e5\u672c"), "\xe6\x97\xa5\xe6\x9c\xac");
  // Conversion stops at an invalid sequence, keeping what came before.
  EXPECT_EQ(str2wstr("ok\xff rest"), L"ok");
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(StrUtil, RunWritersPadOnlyTheFirstCharacter) {
  std::ostringstream os;
  os << _putn{"abcdef", 3} << '|' << _putcn{'-', 4} << '|' << _putspace{2} << '|' << _putcn{'x', 0} << '|';
  EXPECT_EQ(os.str(), "abc|----|  ||");
  os.str("");
  os.fill('.');
  os.width(3);
  // Width 3 pads the first '#' to "..#" and is then used up, so the second follows bare: "..##".
  os << _putcn{'#', 2};
  os.width(4);
  // Writing nothing leaves the width for the next insertion.
  os << _putspace{0} << "end";
  EXPECT_EQ(os.str(), "..##.end");
}

TEST(StrUtil, PutHexMatchesPrintf) {
  for (int b : {0, 10, 127, 128, 255}) {
    char peer[8];
    // printf supplies the expected text, including the leading zero for values below 16.
    std::snprintf(peer, sizeof peer, "%02x", b);
    std::ostringstream os;
    os << _puthex<unsigned char>{static_cast<unsigned char>(b)};
    EXPECT_EQ(os.str(), peer);
  }
  struct Case {
    std::ios_base::fmtflags flags;
    unsigned char value;
    const char* want;
  } cases[] = {
      {std::ios_base::uppercase, 255, "FF"},
      {std::ios_base::showbase, 10, "0x0a"},
      {std::ios_base::showbase | std::ios_base::uppercase, 0xab, "0xAB"},
      {std::ios_base::left, 5, "05"},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    os.flags(c.flags | std::ios_base::dec);
    os.fill('*');
    const auto flags = os.flags();
    // The 12 that follows would come out as "c" if the hexadecimal base were still set.
    os << _puthex<unsigned char>{c.value} << 12;
    EXPECT_EQ(os.str(), std::string(c.want) + "12");
    EXPECT_EQ(os.flags(), flags);
    EXPECT_EQ(os.fill(), '*');
    EXPECT_EQ(os.width(), 0);
  }
}

TEST(StrUtil, KeepflagRestoresOnlyTheFlags) {
  std::ostringstream os;
  os.precision(4);
  const auto before = os.flags();
  {
    keepflag keep(os);
    os.setf(std::ios_base::hex, std::ios_base::basefield);
    os.setf(std::ios_base::left, std::ios_base::adjustfield);
    os.precision(2);
    os.fill('0');
    os << 255;
  }
  EXPECT_EQ(os.flags(), before);
  // Precision and fill set inside the block outlive it; only the flags return, so 255 prints as
  // "ff" inside and "255" after.
  EXPECT_EQ(os.precision(), 2);
  EXPECT_EQ(os.fill(), '0');
  os << 255;
  EXPECT_EQ(os.str(), "ff255");
}
