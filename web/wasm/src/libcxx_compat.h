// What emscripten's C++ library (3.1.6) lacks of C++20 and the desktop's
// code uses: std::bit_cast and from_chars and to_chars of floating-point numbers. Read
// into every source of the WebAssembly build (-include).
#pragma once
#ifdef __cplusplus
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
#endif

namespace hokuva_compat {

// from_chars' general format through strtod/strtof (correctly rounded in
// musl, which knows no locale): no leading space or '+', no hex prefix.
template <class F, class Parse>
from_chars_result floating_from_chars(const char* first, const char* last, F& value, Parse parse) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                     *p == 'n' || *p == 'N'))
    return {first, errc::invalid_argument};
  char buffer[512];
  const size_t n = static_cast<size_t>(last - first) < sizeof buffer - 1 ? last - first : sizeof buffer - 1;
  memcpy(buffer, first, n);
  buffer[n] = '\0';
  // "0x..." reads as 0 followed by the rest, as from_chars reads it.
  const size_t zero = static_cast<size_t>(p - first);
  if (zero + 1 < n && buffer[zero] == '0' && (buffer[zero + 1] == 'x' || buffer[zero + 1] == 'X'))
    buffer[zero + 1] = '\0';
  char* end = nullptr;
  errno = 0;
  const F parsed = parse(buffer, &end);
  if (end == buffer) return {first, errc::invalid_argument};
  const char* ptr = first + (end - buffer);
  if (errno == ERANGE && (parsed == 0 || isinf(parsed))) return {ptr, errc::result_out_of_range};
  value = parsed;
  return {ptr, errc{}};
}

}  // namespace hokuva_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return hokuva_compat::floating_from_chars(first, last, value, [](const char* s, char** e) { return strtod(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return hokuva_compat::floating_from_chars(first, last, value, [](const char* s, char** e) { return strtof(s, e); });
}

// With a precision the result is printf's (%.*g, %.*f or %.*e), as the standard defines it.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  const char* spec = fmt == chars_format::fixed ? "%.*f" : fmt == chars_format::scientific ? "%.*e" : "%.*g";
  char buffer[400];
  const int n = snprintf(buffer, sizeof buffer, spec, precision, value);
  if (n < 0 || n >= static_cast<int>(sizeof buffer) || n > last - first) return {last, errc::value_too_large};
  memcpy(first, buffer, static_cast<size_t>(n));
  return {first + n, errc{}};
}

}  // namespace std
#endif
