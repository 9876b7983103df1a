/*
 * Takes paths apart, joins them, looks files up and compares their times. The splitting functions
 * scan through each_char(), which decodes in the current locale, so a byte inside a multibyte
 * character is not mistaken for a slash, dot or colon. Offsets and lengths are in bytes
 * throughout, and '/' and '\' both count as separators. The fixed-buffer functions cut text only
 * at character boundaries. The program must set its locale before the first call if paths hold
 * multibyte characters.
 */
#include "libutils/path.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <list>
#include <vector>

#include "libutils/strutil.h"

namespace libutils {

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Stands for a byte that does not decode in the current locale.
constexpr wchar_t undecodable = static_cast<wchar_t>(-1);

// Calls f(offset, length, wide) for each character of the n bytes at s.
template <class F>
void each_char(const char* s, std::size_t n, F f) {
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < n) {
    wchar_t wc = 0;
    std::size_t len = std::mbrtowc(&wc, s + at, n - at, &state);
    // An invalid or incomplete sequence leaves the state unusable, so it is reset, and stepping a
    // single byte keeps the loop moving and lets it pick up the next good character.
    if (len == static_cast<std::size_t>(-1) || len == static_cast<std::size_t>(-2)) {
      state = std::mbstate_t{};
      wc = undecodable;
      len = 1;
    } else if (len == 0) {
      len = 1;  // an embedded zero byte
    }
    f(at, len, wc);
    at += len;
  }
}

bool is_separator(wchar_t wc) { return wc == L'/' || wc == L'\\'; }

// Offset of the first or last character matching pred; npos when none.
template <class P>
std::size_t find_char(const char* s, std::size_t n, P pred, bool last) {
  std::size_t found = npos;
  bool done = false;
  each_char(s, n, [&](std::size_t at, std::size_t, wchar_t wc) {
    // each_char() cannot be stopped early, so done makes the remaining characters pass without
    // effect once the first match is kept.
    if (done || !pred(wc)) return;
    found = at;
    if (!last) done = true;
  });
  return found;
}

std::size_t last_separator(const char* s, std::size_t n) {
  return find_char(s, n, is_separator, true);
}

// Offset just past the directory part: 0 when there is no separator.
std::size_t dir_length(const char* s, std::size_t n) {
  const std::size_t sep = last_separator(s, n);
  return sep == npos ? 0 : sep + 1;
}

// A stretch of bytes, given as an offset into the scanned string and a length.
struct range {
  std::size_t at;
  std::size_t len;
};

// The directory is cut off before the dot is sought, so "a.b/c" gives {4, 1} and not a split
// inside "a.b". The dot's offset counts from start, which makes it the length as well:
// "x/a.tar.gz" gives {2, 5}, the text "a.tar". A name such as ".rc" has length 0.
range basename_range(const char* s, std::size_t n) {
  const std::size_t start = dir_length(s, n);
  const std::size_t dot = find_char(s + start, n - start, [](wchar_t wc) { return wc == L'.'; }, true);
  return {start, dot == npos ? n - start : dot};
}

// The longest prefix of the n bytes at s that ends on a character boundary
// and takes at most room bytes.
std::size_t fit(const char* s, std::size_t n, std::size_t room) {
  if (n <= room) return n;
  std::size_t fits = 0;
  each_char(s, n, [&](std::size_t at, std::size_t len, wchar_t) {
    // Ends only grow, so the last one accepted is the longest. With two 3-byte characters and room
    // 4, the ends are 3 and 6, and 3 is kept.
    if (at + len <= room) fits = at + len;
  });
  return fits;
}

// One byte of splitpath_room is held back for the terminator, so out must have the full
// splitpath_room bytes. A null out means the caller does not want this part.
void put(char* out, const char* s, std::size_t n) {
  if (!out) return;
  const std::size_t kept = fit(s, n, splitpath_room - 1);
  std::memcpy(out, s, kept);
  out[kept] = '\0';
}

// The terminator is written only if a byte is left over: when kept equals len, dst has none, and
// the returned count is what bounds the text.
std::size_t put_bounded(char* dst, std::size_t len, const char* s, std::size_t n) {
  const std::size_t kept = fit(s, n, len);
  // dst may be src itself.
  std::memmove(dst, s, kept);
  if (kept < len) dst[kept] = '\0';
  return kept;
}

std::string replace_char(const std::string& path, wchar_t from, char to) {
  std::string out = path;
  each_char(path.data(), path.size(), [&](std::size_t at, std::size_t len, wchar_t wc) {
    // Replacing only one-byte characters keeps the length and offsets valid. In encodings such as
    // Shift_JIS the second byte of a character can equal a backslash, and it stays untouched here.
    if (len == 1 && wc == from) out[at] = to;
  });
  return out;
}

// Directories count too. Any stat() failure reads as absent, including a link whose target is
// gone.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The result points into path, so it lives only as long as path does. Unlike basename() it keeps
// the extension.
const char* baseptr(const char* path) {
  if (!path) return nullptr;
  return path + dir_length(path, std::strlen(path));
}

std::string basename(const std::string& path) {
  const range r = basename_range(path.data(), path.size());
  return path.substr(r.at, r.len);
}

std::size_t basename(char* dst, const char* src, std::size_t len) {
  if (!dst || !src || len == 0) return 0;
  // len limits what is read from src as well as what dst takes, so src needs no terminator within
  // its first len bytes.
  const std::size_t n = strnlen(src, len);
  const range r = basename_range(src, n);
  return put_bounded(dst, len, src + r.at, r.len);
}

// The trailing separator stays: "a/b" gives "a/", and "b" gives an empty string.
std::string dirname(const std::string& path) {
  return path.substr(0, dir_length(path.data(), path.size()));
}

std::size_t dirname(char* dst, const char* src, std::size_t len) {
  if (!dst || !src || len == 0) return 0;
  const std::size_t n = strnlen(src, len);
  return put_bounded(dst, len, src, dir_length(src, n));
}

int extcasecmp(const std::string& path, const char* ext) {
  return extcasecmp(path.data(), path.size(), ext);
}

// Compares the tail of path with ext, ignoring case; 0 means a match. For "A.TXT" and ".txt", n is
// 5 and e is 4, so the comparison starts at offset 1. A path shorter than ext gives -1, and a null
// or empty ext matches every path.
int extcasecmp(const char* path, std::size_t len, const char* ext) {
  const std::size_t n = path ? strnlen(path, len) : 0;
  const std::size_t e = ext ? std::strlen(ext) : 0;
  if (n < e) return -1;
  return e ? ::strncasecmp(path + n - e, ext, e) : 0;
}

std::string delimconvert(const std::string& path) { return replace_char(path, L'/', '\\'); }

std::string deliminvert(const std::string& path) { return replace_char(path, L'\\', '/'); }

// Cuts from left to right, each step scanning only what the one before left over: "c:/a/b.txt"
// gives "c:", "/a/", "b" and ".txt". The outputs are emptied first, so a null path or an absent
// part leaves an empty string. The delimiters stay with their parts, which is why concatpath() can
// join them without adding any.
void splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  for (char* out : {drive, dir, fname, ext})
    if (out) out[0] = '\0';
  if (!path) return;
  const char* rest = path;
  std::size_t n = std::strlen(path);

  const std::size_t colon = find_char(rest, n, [](wchar_t wc) { return wc == L':'; }, false);
  if (colon != npos) {
    put(drive, rest, colon + 1);
    rest += colon + 1;
    n -= colon + 1;
  }
  const std::size_t d = dir_length(rest, n);
  put(dir, rest, d);
  rest += d;
  n -= d;
  const std::size_t dot = find_char(rest, n, [](wchar_t wc) { return wc == L'.'; }, true);
  if (dot == npos) {
    put(fname, rest, n);
  } else {
    put(fname, rest, dot);
    put(ext, rest + dot, n - dot);
  }
}

// dst must hold all the parts and a terminator, since no size is passed to check against. Null
// parts are skipped.
char* concatpath(char* dst, const char* drive, const char* dir, const char* fname,
                 const char* ext) {
  char* out = dst;
  for (const char* part : {drive, dir, fname, ext}) {
    if (!part) continue;
    const std::size_t n = std::strlen(part);
    std::memmove(out, part, n);
    out += n;
  }
  *out = '\0';
  return dst;
}

void split(splitpath_t& sp, const char* path) { splitpath(path, sp.drive, sp.dir, sp.fname, sp.ext); }

char* concat(char* dst, const splitpath_t& sp) {
  return concatpath(dst, sp.drive, sp.dir, sp.fname, sp.ext);
}

// Tries the name as given, then "./", the PATH entries in order and last the directory of hint. A
// failed search returns name unchanged, so the result alone does not tell that nothing was found.
std::string searchpath(const std::string& name, const char* hint) {
  // An empty name would otherwise find the directories themselves.
  if (name.empty() || exists(name)) return name;
  std::list<std::string> dirs{"./"};
  if (const char* path = std::getenv("PATH")) separate_token(dirs, path, ":");
  if (hint) {
    splitpath_t sp;
    split(sp, hint);
    dirs.push_back(std::string(sp.drive) + sp.dir);
  }
  for (const std::string& dir : dirs) {
    // A directory that already ends in a slash gives a double one, as in ".//a", which resolves
    // like "./a".
    const std::string candidate = dir + '/' + name;
    if (exists(candidate)) return candidate;
  }
  return name;
}

// A missing source never asks for an update, while a missing target does. Times compare in whole
// seconds, so equal ones count as up to date.
bool need_update(const std::string& source, const std::string& target) {
  struct stat src;
  if (::stat(source.c_str(), &src) != 0) return false;
  struct stat tgt;
  if (::stat(target.c_str(), &tgt) != 0) return true;
  return static_cast<std::int64_t>(src.st_mtime) > static_cast<std::int64_t>(tgt.st_mtime);
}

}  // namespace libutils
