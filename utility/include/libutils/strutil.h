#pragma once
// String, token-list and output-stream helpers.
#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace libutils {

// 0 exactly when a begins with b.
int stringcmp(const char* a, const char* b);
// Removes every trailing carriage return and line feed.
void chop(std::string& s);
// Removes every trailing NUL, tab, line feed, carriage return and space.
void chop2(std::string& s);
// Appends the tokens of s split at any character of separators; inner and
// leading separators give empty tokens, a trailing one gives none.
void separate_token(std::list<std::string>& tokens, const std::string& s, const char* separators);
// Splits s (read up to its first NUL) at the first c; false and the pair
// untouched when c does not occur.
bool separate_first_token(std::pair<std::string, std::string>& pair, const std::string& s, char c);
void concatenate_token(std::string& out, std::list<std::string>& tokens, const char* separator);
// Conversions in the current C locale.
std::wstring str2wstr(const std::string& s);
std::string wstr2str(const std::wstring& s);
void cat(std::vector<std::string>& out, const std::list<std::string>& in);
void copy(std::vector<std::string>& out, std::list<std::string>& in);
// The pointers stay valid while the list's strings live unchanged.
void makecharptrarray(std::vector<const char*>& out, const std::list<std::string>& in);

// Restores a stream's format flags when it goes out of scope; precision,
// width and fill are left alone.
struct keepflag {
  std::ostream& m_stream;
  std::ios_base::fmtflags m_flags;
  explicit keepflag(std::ostream& os) : m_stream(os), m_flags(os.flags()) {}
  ~keepflag() { m_stream.flags(m_flags); }
  keepflag(const keepflag&) = delete;
  keepflag& operator=(const keepflag&) = delete;
};

// Inserts count characters from a pointer.
struct _putn {
  const char* m_ptr;
  std::uint64_t m_count;
};
// Inserts a character count times.
struct _putcn {
  char m_char;
  std::uint64_t m_count;
};
// Inserts count spaces.
struct _putspace {
  std::uint64_t m_count;
};
// Inserts a value in hexadecimal, zero-padded to two digits per byte.
template <class T>
struct _puthex {
  T m_value;
};

std::ostream& operator<<(std::ostream& os, const _putn& p);
std::ostream& operator<<(std::ostream& os, const _putcn& p);
std::ostream& operator<<(std::ostream& os, const _putspace& p);
// Writes "0x" when the show-base flag is set, then 2 * sizeof(T) digits;
// the stream's flags and fill are restored and its width is 0 afterwards.
template <class T>
std::ostream& operator<<(std::ostream& os, _puthex<T> p) {
  static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>);
  // Put back also when an insertion throws (a stream with exceptions set).
  struct restore {
    std::ostream& m_os;
    const std::ios_base::fmtflags m_flags;
    const char m_fill;
    ~restore() {
      m_os.flags(m_flags);
      m_os.fill(m_fill);
      m_os.width(0);
    }
  } guard{os, os.flags(), os.fill()};
  if (guard.m_flags & std::ios_base::showbase) os << "0x";
  os.unsetf(std::ios_base::showbase);
  os.setf(std::ios_base::hex, std::ios_base::basefield);
  os.setf(std::ios_base::right, std::ios_base::adjustfield);
  os.fill('0');
  os.width(2 * sizeof(T));
  os << static_cast<unsigned long long>(p.m_value);
  return os;
}

}  // namespace libutils
