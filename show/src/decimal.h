#pragma once
// Exact shortcuts for the short decimals of show files: parsing that needs
// no big-number arithmetic (Clinger's fast path) and printf's %.6f and %g
// for floats in 64-bit integers. Each says false (or nullptr) where it
// cannot be sure, and the caller takes the general path.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hokuva::decimal {

inline constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal n * 10^exponent, n of at most 19 digits.
inline bool from_parts(bool negative, std::uint64_t n, int exponent, double& out) {
  if (n == 0) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (n > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22) return false;
  const double d = static_cast<double>(n);
  out = exponent < 0 ? d / powers_of_ten[-exponent] : d * powers_of_ten[exponent];
  if (negative) out = -out;
  return true;
}

// [begin, end) holds exactly -?digits(.digits*)?([eE][+-]?digits)?. The
// double nearest to it when both its digits and its power of ten are exact
// doubles, as then one rounded multiplication or division gives it.
inline bool to_double(const char* p, const char* end, double& out) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t n = 0;
  int digits = 0, exponent = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    if (n == 0 && *p == '0') continue;
    if (++digits > 19) return false;
    n = n * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (p != end && *p == '.') {
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
      --exponent;
      if (n == 0 && *p == '0') continue;
      if (++digits > 19) return false;
      n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    int x = 0;
    for (; p != end; ++p) {
      if (x > 10000) return false;
      x = x * 10 + (*p - '0');
    }
    exponent += down ? -x : x;
  }
  return from_parts(negative, n, exponent, out);
}

// The float nearest to the decimal, as strtof gives it: the nearest double
// rounds to it unless that double lies exactly halfway between two floats.
inline bool float_from_double(double d, float& out) {
  const double magnitude = std::fabs(d);
  if (magnitude == 0.0) {
    out = static_cast<float>(d);
    return true;
  }
  if (magnitude < 0x1p-126 || magnitude > 0x1.fffffep127) return false;
  const std::uint64_t below_float = std::bit_cast<std::uint64_t>(d) & ((std::uint64_t(1) << 29) - 1);
  if (below_float == (std::uint64_t(1) << 28)) return false;
  out = static_cast<float>(d);
  return true;
}

inline bool to_float(const char* begin, const char* end, float& out) {
  double d;
  return to_double(begin, end, d) && float_from_double(d, out);
}

// The six decimal digits at p as one number, when p holds six digits and
// then a byte that is no digit, with end - p of at least 8; false otherwise.
// Eight bytes at once: the writer's fixed-point fields end this way.
inline bool six_digits_at(const char* p, const char* end, std::uint32_t& value) {
  if (end - p < 8) return false;
  std::uint64_t raw;
  std::memcpy(&raw, p, 8);
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t six = 0x0000ffffffffffffull;
  // A byte is a digit when its high half is 3 and adding 6 keeps it so.
  const bool digits = (((raw & 0xf0f0f0f0f0f0f0f0ull) | (((raw + 0x0606060606060606ull) & 0xf0f0f0f0f0f0f0f0ull) >> 4)) &
                       six) == (0x3333333333333333ull & six);
  const unsigned char next = static_cast<unsigned char>(p[6]);
  if (!digits || (next >= '0' && next <= '9')) return false;
  // "00" and the six digits, folded pairwise into one number.
  std::uint64_t v = ((raw & six) << 16) | 0x3030;
  v = ((v & 0x0f0f0f0f0f0f0f0full) * 2561) >> 8;
  v = ((v & 0x00ff00ff00ff00ffull) * 6553601) >> 16;
  value = static_cast<std::uint32_t>(((v & 0x0000ffff0000ffffull) * 42949672960001ull) >> 32);
  return true;
}

// m * 2^e rounded to an integer, ties to even; m < 2^60.
inline std::uint64_t round_scaled(std::uint64_t m, int e) {
  if (e >= 0) return m << e;
  const int k = -e;
  if (k >= 62) return 0;
  const std::uint64_t q = m >> k;
  const std::uint64_t r = m & ((std::uint64_t(1) << k) - 1);
  const std::uint64_t half = std::uint64_t(1) << (k - 1);
  return r > half || (r == half && (q & 1)) ? q + 1 : q;
}

// A finite float as m * 2^e with its sign.
struct parts_t {
  bool negative;
  std::uint64_t m;
  int e;
};
inline parts_t parts(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  std::uint64_t m = bits & 0x7fffff;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000;
    e = biased - 150;
  }
  return {(bits >> 31) != 0, m, e};
}

inline char* six_digits(char* at, std::uint64_t v) {
  for (int i = 5; i >= 0; --i, v /= 10) at[i] = static_cast<char>('0' + v % 10);
  return at + 6;
}

// printf's "%.6f" of the float widened to double; nullptr beyond 2^44.
inline char* fixed6(float v, char* at) {
  if (!std::isfinite(v)) return nullptr;
  const parts_t p = parts(v);
  if (p.e > 19) return nullptr;
  const std::uint64_t q = round_scaled(p.m * 1000000, p.e);
  if (p.negative) *at++ = '-';
  at = std::to_chars(at, at + 24, q / 1000000).ptr;
  *at++ = '.';
  return six_digits(at, q % 1000000);
}

// printf's "%g" (6 significant digits, trailing zeros dropped) of the float
// widened to double, for magnitudes written without an exponent.
inline char* general6(float v, char* at) {
  if (!std::isfinite(v)) return nullptr;
  const parts_t p = parts(v);
  if (p.m == 0) {
    if (p.negative) *at++ = '-';
    *at++ = '0';
    return at;
  }
  // The decimal exponent from the binary one, 1233/4096 standing in for
  // log10(2): off by at most one, which the loop below puts right.
  const int binary = 63 - std::countl_zero(p.m) + p.e;
  int x = (binary * 1233) >> 12;
  std::uint64_t q = 0;
  for (int tries = 0;; ++tries) {
    // %g writes without an exponent from 1e-4 up to 1e6 (after rounding).
    if (x < -4 || x > 5 || tries > 3) return nullptr;
    q = round_scaled(p.m * static_cast<std::uint64_t>(powers_of_ten[5 - x]), p.e);
    if (q >= 1000000) {
      ++x;
    } else if (q < 100000) {
      --x;
    } else {
      break;
    }
  }
  char digits[6];
  six_digits(digits, q);
  int last = 5;  // the last digit kept: trailing zeros go
  while (last > 0 && digits[last] == '0') --last;
  if (p.negative) *at++ = '-';
  if (x >= 0) {
    std::memcpy(at, digits, static_cast<std::size_t>(x + 1));
    at += x + 1;
    if (last > x) {
      *at++ = '.';
      std::memcpy(at, digits + x + 1, static_cast<std::size_t>(last - x));
      at += last - x;
    }
  } else {
    *at++ = '0';
    *at++ = '.';
    for (int i = -1; i > x; --i) *at++ = '0';
    std::memcpy(at, digits, static_cast<std::size_t>(last + 1));
    at += last + 1;
  }
  return at;
}

}  // namespace hokuva::decimal
