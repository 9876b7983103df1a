#pragma once
// File-name helpers. Both '/' and '\' separate directories, the last dot of
// the final component starts its extension, and splitpath knows the drive
// colon. Texts are scanned character by character in the current C
// locale's multibyte encoding, so a byte inside a multibyte character is
// never taken for a separator; a byte that does not decode counts as one
// character of its own.
#include <cstddef>
#include <string>

namespace libutils {

// Room of each splitpath output, its terminating zero included.
inline constexpr std::size_t splitpath_room = 260;

struct splitpath_t {
  char drive[splitpath_room];
  char dir[splitpath_room];
  char fname[splitpath_room];
  char ext[splitpath_room];
};

// Just past the last separator of path; path itself when there is none.
const char* baseptr(const char* path);

// The final component without its extension.
std::string basename(const std::string& path);
// The same for src read up to its zero or len bytes; dst has room for len
// bytes and is zero-terminated when the result is shorter. Returns the
// bytes of the result written, the zero not counted.
std::size_t basename(char* dst, const char* src, std::size_t len);

// The path up to and including its last separator; empty when none.
std::string dirname(const std::string& path);
std::size_t dirname(char* dst, const char* src, std::size_t len);

// 0 when the last strlen(ext) bytes of path equal ext ignoring case; -1
// when path is shorter than ext; otherwise the nonzero comparison.
int extcasecmp(const std::string& path, const char* ext);
// path is read up to its zero or len bytes, whichever comes first.
int extcasecmp(const char* path, std::size_t len, const char* ext);

// Every '/' becomes '\'.
std::string delimconvert(const std::string& path);
// Every '\' becomes '/'.
std::string deliminvert(const std::string& path);

// Drive (up to the first colon), directory (up to the last separator),
// file name and extension (from the last dot). Each output takes
// splitpath_room bytes, holds whole characters only and is zero-terminated;
// a null output is skipped.
void splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// drive, dir, fname and ext one after the other; dst needs room for all of
// them and the zero (4 * splitpath_room - 3 bytes for splitpath's parts).
// A null part counts as empty. Returns dst.
char* concatpath(char* dst, const char* drive, const char* dir, const char* fname,
                 const char* ext);
void split(splitpath_t& sp, const char* path);
char* concat(char* dst, const splitpath_t& sp);

// The first existing path among name and name in each directory of "./",
// the "PATH" entries and the drive and directory of hint (when not null);
// name itself when none exists or name is empty. Linux conventions:
// "PATH" is split at ':' (an inner or leading empty entry is kept, a
// trailing ':' adds none), and a candidate is the directory, '/', then
// name, even after a directory ending in a separator: "./" gives ".//name"
// and an empty entry "/name". Existence is any successful stat.
std::string searchpath(const std::string& name, const char* hint);

// False when source does not exist; true when only source exists;
// otherwise whether source's modification time (whole seconds) is later.
bool need_update(const std::string& source, const std::string& target);

}  // namespace libutils
