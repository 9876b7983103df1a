// Stream insertion helpers.
#include "libutils/strutil.h"

namespace libutils {

// Only the count ends the loop, so m_ptr must have m_count readable elements.
std::ostream& operator<<(std::ostream& os, const _putn& p) {
  for (std::uint64_t i = 0; i < p.m_count; ++i) os << p.m_ptr[i];
  return os;
}

// A field width set on os pads just the first character, since that insertion resets it.
std::ostream& operator<<(std::ostream& os, const _putcn& p) {
  for (std::uint64_t i = 0; i < p.m_count; ++i) os << p.m_char;
  return os;
}

std::ostream& operator<<(std::ostream& os, const _putspace& p) {
  for (std::uint64_t i = 0; i < p.m_count; ++i) os << ' ';
  return os;
}

}  // namespace libutils
