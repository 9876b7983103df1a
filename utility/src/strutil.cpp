/*
 * Trims, splits, joins and converts strings, and copies string lists into vectors. Results go into
 * objects the caller passes, except for the two wide-character conversions, which return theirs
 * and follow the current locale. separate_token() and cat() add to what is there, while
 * concatenate_token(), copy() and makecharptrarray() replace it.
 */
#include "libutils/strutil.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace libutils {

// A prefix test: 0 when a begins with b, so "abc" matches "ab", and an empty b matches everything.
int stringcmp(const char* a, const char* b) { return std::strncmp(a, b, std::strlen(b)); }

void chop(std::string& s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
}

void chop2(std::string& s) {
  while (!s.empty()) {
    const char c = s.back();
    if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ') break;
    s.pop_back();
  }
}

// Adjacent separators yield empty tokens, but nothing follows a final one: "a::b:" split at ":"
// gives "a", "" and "b".
void separate_token(std::list<std::string>& tokens, const std::string& s, const char* separators) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // strchr also finds the terminator, so a NUL inside s separates too.
    if (std::strchr(separators, s[i]) != nullptr) {
      tokens.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < s.size()) tokens.push_back(s.substr(start));
}

bool separate_first_token(std::pair<std::string, std::string>& pair, const std::string& s, char c) {
  // Going through c_str() drops everything from the first NUL on. Only the first c splits: "a=b=c"
  // gives "a" and "b=c". Without a match, pair keeps its old contents.
  const std::string text(s.c_str());
  const std::size_t at = text.find(c);
  if (at == std::string::npos) return false;
  pair.first = text.substr(0, at);
  pair.second = text.substr(at + 1);
  return true;
}

void concatenate_token(std::string& out, std::list<std::string>& tokens, const char* separator) {
  out.clear();
  for (auto it = tokens.begin(); it != tokens.end(); ++it) {
    if (it != tokens.begin()) out += separator;
    out += *it;
  }
}

// Both conversions stop at the first NUL or at the first sequence the
// locale cannot convert, keeping what was converted before it.
std::wstring str2wstr(const std::string& s) {
  std::wstring out;
  // Each wide character uses up at least one byte, so this is enough room.
  out.reserve(s.size());
  std::mbstate_t state{};
  const char* p = s.c_str();
  std::size_t left = s.size();
  while (left > 0) {
    wchar_t wc;
    const std::size_t n = std::mbrtowc(&wc, p, left, &state);
    if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) break;
    out.push_back(wc);
    p += n;
    left -= n;
  }
  return out;
}

std::string wstr2str(const std::wstring& s) {
  std::string out;
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t wc : s) {
    if (wc == L'\0') break;
    const std::size_t n = std::wcrtomb(buffer, wc, &state);
    if (n == static_cast<std::size_t>(-1)) break;
    out.append(buffer, n);
  }
  return out;
}

void cat(std::vector<std::string>& out, const std::list<std::string>& in) { out.insert(out.end(), in.begin(), in.end()); }

void copy(std::vector<std::string>& out, std::list<std::string>& in) { out.assign(in.begin(), in.end()); }

// The pointers refer to the strings inside the list, so they hold only while those strings stay
// alive and unmodified. No closing null pointer is added.
void makecharptrarray(std::vector<const char*>& out, const std::list<std::string>& in) {
  out.resize(in.size());
  std::size_t i = 0;
  for (const std::string& s : in) out[i++] = s.c_str();
}

}  // namespace libutils
