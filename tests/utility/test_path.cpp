/*
 * Checks path helpers that split, join, convert and compare path strings, search for a file along
 * PATH, and compare modification times. Most tests walk a table of inputs with byte-exact results.
 * The string helpers must step by whole characters of the current locale, so the fixtures switch
 * the locale to UTF-8, C or BIG5 and put the old one back. The search fixture likewise changes the
 * working directory and PATH. All of this is state of the whole process, so each teardown has to
 * undo it before another test runs.
 */
#include "libutils/path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a test in a UTF-8 locale and puts the previous one back.
class PathUtf8 : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale may reuse its returned storage on the next call, so the name is copied into a
    // string before the switch.
    m_saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

  std::string m_saved;
};

// A bytewise replacement is enough for the UTF-8 cases, where no byte of a multibyte character
// equals '/'.
std::string backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

struct part_case {
  const char* path;
  const char* expected;
};

// "\xc3\xa9" is é and "\xe2\x82\xac" the euro sign: trail bytes 0x80 and up.
constexpr const char* utf8_path = "d\xc3\xa9r/\xe2\x82\xac\xc3\xa9.t\xc3\xa4r";

TEST_F(PathUtf8, BasenameDropsDirectoryAndExtensionWithEitherSeparator) {
  // The extension starts at the last dot of the last component: "file.tar.gz" loses only ".gz",
  // ".profile" is all extension and leaves nothing, and the dot in "a.b/c" belongs to the
  // directory.
  const part_case cases[] = {
      {"dir/file.tar.gz", "file.tar"}, {"dir/.profile", ""}, {"a.b/c", "c"},
      {"dir/", ""},                    {"file", "file"},     {"", ""},
      {"a/b\\c.d", "c"},               {utf8_path, "\xe2\x82\xac\xc3\xa9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(libutils::basename(c.path), c.expected) << c.path;
    EXPECT_EQ(libutils::basename(backslashed(c.path)), c.expected) << backslashed(c.path);
  }
}

TEST_F(PathUtf8, DirnameKeepsTheLastSeparator) {
  // Whichever separator comes last ends the directory, so "a/b\\c" gives "a/b\\". Without a
  // separator the result is empty, not "." as with the POSIX function.
  const part_case cases[] = {
      {"a/b/c.txt", "a/b/"}, {"c.txt", ""}, {"/x", "/"},
      {"a\\b/c", "a\\b/"},   {"a/b\\c", "a/b\\"}, {utf8_path, "d\xc3\xa9r/"},
  };
  for (const auto& c : cases) EXPECT_EQ(libutils::dirname(c.path), c.expected) << c.path;
}

TEST_F(PathUtf8, BaseptrPointsPastTheLastSeparator) {
  const char mixed[] = "a/b\\c.txt";
  // The result points into the argument, so addresses are compared: 4 skips "a/b\\". A name
  // without a separator gives back its own start, not null.
  EXPECT_EQ(libutils::baseptr(mixed), mixed + 4);
  const char backslash_first[] = "a\\b/c";
  EXPECT_EQ(libutils::baseptr(backslash_first), backslash_first + 4);
  const char plain[] = "name.ext";
  EXPECT_EQ(libutils::baseptr(plain), plain);
  EXPECT_STREQ(libutils::baseptr(utf8_path), "\xe2\x82\xac\xc3\xa9.t\xc3\xa4r");
}

// The buffer forms never touch a byte past len and terminate when they can.
TEST_F(PathUtf8, BufferFormsStayWithinTheirRoom) {
  struct row {
    bool base;
    const char* src;
    std::size_t len;
    const char* expected;
    bool terminated;
  };
  // len bounds both the bytes read and the room written. A result shorter than len gets a
  // terminator; "file" with len 4 fills the room and gets none. For dirname, len 3 sees only "a/b"
  // and so returns "a/".
  const row rows[] = {
      {true, "dir/file.txt", 64, "file", true},
      {true, "dir/file.txt", 6, "fi", true},  // only "dir/fi" is read
      {true, "file", 4, "file", false},
      {true, "dir/x", 0, "", false},
      {false, "a/b/c.txt", 64, "a/b/", true},
      {false, "a/b/c.txt", 4, "a/b/", false},
      {false, "a/b/c.txt", 3, "a/", true},
      {false, utf8_path, 64, "d\xc3\xa9r/", true},
  };
  for (const row& r : rows) {
    char dst[80];
    // The '#' filling makes a stray write visible, and 80 bytes leave room to look past the
    // largest len of 64.
    std::memset(dst, '#', sizeof dst);
    const std::size_t n = r.base ? libutils::basename(dst, r.src, r.len)
                                 : libutils::dirname(dst, r.src, r.len);
    const std::string label = std::string(r.src) + " len " + std::to_string(r.len);
    ASSERT_EQ(n, std::strlen(r.expected)) << label;
    // Built from the returned count because the buffer may lack a terminator.
    EXPECT_EQ(std::string(dst, n), r.expected) << label;
    if (r.terminated) {
      EXPECT_EQ(dst[n], '\0') << label;
    }
    // With a terminator the first untouched byte is n + 1, otherwise it is len; for len 0 that is
    // dst[0], so nothing at all may be written.
    const std::size_t untouched_from = r.terminated ? n + 1 : r.len;
    EXPECT_EQ(dst[untouched_from], '#') << label;
  }
}

TEST_F(PathUtf8, BasenameCanWorkInPlace) {
  char buf[] = "some/dir/name.ext";
  // Source and destination overlap completely: "name" is moved down from index 9 to index 0 of the
  // same buffer.
  EXPECT_EQ(libutils::basename(buf, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "name");
}

TEST_F(PathUtf8, ExtcasecmpComparesTheTailIgnoringCase) {
  struct row {
    const char* path;
    const char* ext;
    int sign;  // -1, 0 or 1
  };
  // As many bytes as ext has are compared from the end: "sound.wave" sets "wave" against ".wav",
  // and 'w' sorts after '.', hence 1. A path shorter than ext gives -1, and an empty ext matches
  // any path here.
  const row rows[] = {
      {"SOUND.WAV", ".wav", 0}, {"x", ".wav", -1},       {"sound.wave", ".wav", 1},
      {".WaV", ".wav", 0},      {"sound.txt", ".wav", -1}, {"abc", "", 0},
  };
  for (const row& r : rows) {
    const int got = libutils::extcasecmp(std::string(r.path), r.ext);
    // Reduces the result to its sign, since the table fixes only the direction.
    EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.path << " " << r.ext;
  }
  // The bounded form looks at the first len bytes only.
  EXPECT_EQ(libutils::extcasecmp("a.wav.bak", 5, ".WAV"), 0);
  // Three bytes, "a.w", are shorter than the extension, so no comparison of the tail can match.
  EXPECT_EQ(libutils::extcasecmp("a.wav", 3, ".wav"), -1);
}

TEST_F(PathUtf8, DelimitersConvertBothWays) {
  EXPECT_EQ(libutils::delimconvert("a/b\\c/" + std::string(utf8_path)),
            "a\\b\\c\\d\xc3\xa9r\\\xe2\x82\xac\xc3\xa9.t\xc3\xa4r");
  EXPECT_EQ(libutils::deliminvert("a\\b/c\\"), "a/b/c/");
  // The round trip does not restore a mixed path: both separators become backslashes first, then
  // all become slashes.
  EXPECT_EQ(libutils::deliminvert(libutils::delimconvert("x/y\\z")), "x/y/z");
}

struct split_case {
  const char* path;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
};

// The drive runs through the colon even when a separator stands before it, as in "a/b:c.d"; the
// directory then ends at the last separator, and the extension begins at the last dot after that.
// No byte is dropped or doubled, which the joining test needs since it uses the same table.
const split_case split_cases[] = {
    {"C:/dir/sub/name.ext", "C:", "/dir/sub/", "name", ".ext"},
    {"x.y/z", "", "x.y/", "z", ""},
    {"a/b:c.d", "a/b:", "", "c", ".d"},
    {"C:\\dir\\name.tar.gz", "C:", "\\dir\\", "name.tar", ".gz"},
    {"a/b\\c", "", "a/b\\", "c", ""},
    {".profile", "", "", "", ".profile"},
    {"dir/", "", "dir/", "", ""},
    {"", "", "", "", ""},
    {utf8_path, "", "d\xc3\xa9r/", "\xe2\x82\xac\xc3\xa9", ".t\xc3\xa4r"},
};

TEST_F(PathUtf8, SplitpathTakesDriveDirectoryNameAndExtension) {
  for (const auto& c : split_cases) {
    libutils::splitpath_t sp;
    // Prefilled so that a field left unset or without a terminator fails the comparison instead of
    // passing by chance.
    std::memset(&sp, '#', sizeof sp);
    libutils::split(sp, c.path);
    EXPECT_STREQ(sp.drive, c.drive) << c.path;
    EXPECT_STREQ(sp.dir, c.dir) << c.path;
    EXPECT_STREQ(sp.fname, c.fname) << c.path;
    EXPECT_STREQ(sp.ext, c.ext) << c.path;
  }
}

TEST_F(PathUtf8, ConcatpathGivesBackTheSplitPath) {
  for (const auto& c : split_cases) {
    char drive[260], dir[260], fname[260], ext[260];
    libutils::splitpath(c.path, drive, dir, fname, ext);
    // Each part holds at most 259 bytes and a terminator, so four full parts fit.
    char joined[4 * 260];
    EXPECT_EQ(libutils::concatpath(joined, drive, dir, fname, ext), joined);
    EXPECT_STREQ(joined, c.path);

    libutils::splitpath_t sp;
    libutils::split(sp, c.path);
    EXPECT_STREQ(libutils::concat(joined, sp), c.path);
  }
}

TEST_F(PathUtf8, SplitpathCutsLongPartsAtACharacterBoundary) {
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xe2\x82\xac";  // 300 bytes
  const std::string path = "dir/" + euros + ".ext";
  libutils::splitpath_t sp;
  libutils::split(sp, path.c_str());
  // 259 bytes are available beside the terminator. 86 euro signs take 258, and the last byte stays
  // unused rather than hold a third of a character. The extension is still found behind the cut
  // name.
  EXPECT_EQ(std::string(sp.fname), euros.substr(0, 258));  // 86 whole characters
  EXPECT_STREQ(sp.ext, ".ext");

  const std::string ascii(400, 'n');
  libutils::split(sp, ascii.c_str());
  // Single-byte characters fill all 259 bytes.
  EXPECT_EQ(std::string(sp.fname), ascii.substr(0, 259));
}

// Bytes that do not decode count as characters of their own.
TEST(PathCLocale, UndecodableBytesAreKeptAsTheyAre) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    // "\xe2\x82" begins a euro sign that the dot cuts short. The bytes must be kept, and the dot
    // must still be seen as the start of the extension.
    EXPECT_EQ(libutils::basename("d\xff/\xfe\xe2\x82.\xff"), "\xfe\xe2\x82") << locale;
    EXPECT_EQ(libutils::dirname("d\xff/\xfe.\xff"), "d\xff/") << locale;
    EXPECT_EQ(libutils::delimconvert("\xff/\xfe"), "\xff\\\xfe") << locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// In BIG5 the second byte of a character may be 0x5C, the backslash: a
// locale built for the test shows that such bytes never separate.
class PathBig5 : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("locale_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    // The locale is built into a private directory, so no system locale is needed or changed; -c
    // makes localedef write its output despite warnings.
    const std::string build = "localedef -c -i zh_TW -f BIG5 '" + (m_dir / "zh_TW.BIG5").string() +
                              "' >/dev/null 2>&1";
    // Skipping returns from SetUp at once, but TearDown still runs and removes the directory.
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build zh_TW.BIG5";
    m_saved = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", m_dir.c_str(), 1);
    // LOCPATH must be set before this call, as glibc looks there for the locale.
    if (!std::setlocale(LC_ALL, "zh_TW.BIG5")) GTEST_SKIP() << "zh_TW.BIG5 not usable";
  }
  void TearDown() override {
    // An empty name means that SetUp skipped before it saved or switched anything.
    if (!m_saved.empty()) std::setlocale(LC_ALL, m_saved.c_str());
    ::unsetenv("LOCPATH");
    fs::remove_all(m_dir);
  }

  fs::path m_dir;
  std::string m_saved;
};

TEST_F(PathBig5, TrailBytesAreNotSeparators) {
  // "\xb3\x5c" and "\xa5\x5c" are two BIG5 characters ending in 0x5C.
  const std::string path = "d\\\xb3\x5c/\xa5\x5c.t\xb3\x5c";
  // The path's last byte is itself 0x5C, so a bytewise search would return the whole path here and
  // an empty basename below.
  EXPECT_EQ(libutils::dirname(path), "d\\\xb3\x5c/");
  EXPECT_EQ(libutils::basename(path), "\xa5\x5c");
  EXPECT_STREQ(libutils::baseptr(path.c_str()), "\xa5\x5c.t\xb3\x5c");
  // Only the real slash changes; both conversions must leave the 0x5C trail bytes alone or the
  // characters would be broken.
  EXPECT_EQ(libutils::delimconvert(path), "d\\\xb3\x5c\\\xa5\x5c.t\xb3\x5c");
  EXPECT_EQ(libutils::deliminvert(path), "d/\xb3\x5c/\xa5\x5c.t\xb3\x5c");

  libutils::splitpath_t sp;
  libutils::split(sp, "\xa5\x5c:\xb3\x5c\\\xa5\x5c.x");
  EXPECT_STREQ(sp.drive, "\xa5\x5c:");
  EXPECT_STREQ(sp.dir, "\xb3\x5c\\");
  EXPECT_STREQ(sp.fname, "\xa5\x5c");
  EXPECT_STREQ(sp.ext, ".x");
}

// A scratch folder as the working directory, and PATH set by the test.
class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("searchpath_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const char* d : {"cwd", "a", "b", "hint"}) fs::create_directories(m_root / d);
    m_old_cwd = fs::current_path();
    fs::current_path(m_root / "cwd");
    // The optional keeps an unset PATH apart from an empty one, so that TearDown can restore
    // either.
    if (const char* p = std::getenv("PATH")) m_old_path = p;
  }
  void TearDown() override {
    if (m_old_path)
      ::setenv("PATH", m_old_path->c_str(), 1);
    else
      ::unsetenv("PATH");
    // The working directory lies inside m_root, so it is left before the tree is removed.
    fs::current_path(m_old_cwd);
    fs::remove_all(m_root);
  }

  std::string dir(const char* d) const { return (m_root / d).string(); }
  void touch(const std::string& path) const { std::ofstream(path) << "x"; }

  fs::path m_root;
  fs::path m_old_cwd;
  std::optional<std::string> m_old_path;
};

TEST_F(SearchPath, TriesNameThenCurrentDirectoryThenPathThenHint) {
  // The doubled and the trailing colon add empty entries to the list.
  const std::string path = dir("a") + "::" + dir("b") + ":";
  ::setenv("PATH", path.c_str(), 1);
  const std::string hint = dir("hint") + "/prog";

  // Files appear from the lowest priority to the highest (hint, b, a, current directory), so each
  // new one has to win over those already there.
  touch(dir("hint") + "/tool");
  // The hint names a file, and only its directory part is used. That part keeps its slash and
  // another is added in joining, hence the double slash.
  EXPECT_EQ(libutils::searchpath("tool", hint.c_str()), dir("hint") + "//tool");
  // A name found nowhere comes back unchanged, just like one found in the current directory, so
  // the result alone does not tell the two apart.
  EXPECT_EQ(libutils::searchpath("tool", nullptr), "tool");
  touch(dir("b") + "/tool");
  EXPECT_EQ(libutils::searchpath("tool", hint.c_str()), dir("b") + "/tool");
  touch(dir("a") + "/tool");
  EXPECT_EQ(libutils::searchpath("tool", hint.c_str()), dir("a") + "/tool");
  touch("tool");
  EXPECT_EQ(libutils::searchpath("tool", hint.c_str()), "tool");

  const std::string absolute = dir("b") + "/tool";
  EXPECT_EQ(libutils::searchpath(absolute, nullptr), absolute);
  EXPECT_EQ(libutils::searchpath("none", hint.c_str()), "none");
  EXPECT_EQ(libutils::searchpath("", hint.c_str()), "");
}

TEST_F(SearchPath, HintIsTriedWithoutPath) {
  ::unsetenv("PATH");
  fs::create_directories("sub");
  touch("sub/x");
  EXPECT_EQ(libutils::searchpath("x", (m_root / "cwd" / "sub" / "p").c_str()),
            (m_root / "cwd" / "sub").string() + "//x");
  EXPECT_EQ(libutils::searchpath("x", nullptr), "x");
}

// An empty entry joins as "/name"; it is tried in its place in the list.
TEST_F(SearchPath, EmptyEntryIsTriedBetweenItsNeighbours) {
  const fs::path root_entry = "/tmp";
  // The name itself is tried first, so a "tmp" in the working directory would hide the entry under
  // test.
  if (!fs::exists(root_entry) || fs::exists("tmp")) GTEST_SKIP() << "needs /tmp";
  const std::string path = dir("a") + "::" + dir("b") + ":";
  ::setenv("PATH", path.c_str(), 1);
  touch(dir("b") + "/tmp");
  // The file in b exists already, but the empty entry stands before b and wins; a stands before
  // both.
  EXPECT_EQ(libutils::searchpath("tmp", nullptr), "/tmp");
  touch(dir("a") + "/tmp");
  EXPECT_EQ(libutils::searchpath("tmp", nullptr), dir("a") + "/tmp");
}

TEST_F(SearchPath, NeedUpdateComparesWholeSecondsOfModification) {
  const std::string src = dir("a") + "/src", tgt = dir("a") + "/tgt";
  touch(src);
  touch(tgt);
  auto set_mtime = [](const std::string& p, std::time_t t, long nsec) {
    // The first time is the access time, the second the modification time.
    const timespec times[2] = {{t, nsec}, {t, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  struct row {
    std::time_t src, tgt;
    long src_nsec;
    bool expected;
  };
  // Only a source newer by at least one whole second asks for an update; equal times do not.
  const row rows[] = {
      {2000, 1000, 0, true},
      {1000, 2000, 0, false},
      {1000, 1000, 0, false},
      {1000, 1000, 900000000, false},  // a later fraction of the same second
      {-5, -10, 0, true},              // before the epoch: signed comparison
  };
  for (const row& r : rows) {
    set_mtime(src, r.src, r.src_nsec);
    set_mtime(tgt, r.tgt, 0);
    EXPECT_EQ(libutils::need_update(src, tgt), r.expected) << r.src << " vs " << r.tgt;
  }
  EXPECT_FALSE(libutils::need_update(src, src));
  // A missing target has to be made, while a missing source never asks for an update.
  EXPECT_TRUE(libutils::need_update(src, dir("a") + "/missing"));
  EXPECT_FALSE(libutils::need_update(dir("a") + "/missing", tgt));
}

}  // namespace
