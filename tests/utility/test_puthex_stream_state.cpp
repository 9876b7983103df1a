// The hexadecimal byte writer puts the stream's flags, fill and width back
// also when the stream throws in the middle of it.
#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <streambuf>

#include "libutils/strutil.h"

namespace {
// Takes no character: every insertion fails and, with badbit among the
// stream's exceptions, throws.
struct refusing_buf : std::streambuf {
  int_type overflow(int_type) override { return traits_type::eof(); }
};
}  // namespace

TEST(PutHexOnAThrowingStream, RestoresFlagsAndFill) {
  const std::ios_base::fmtflags cases[] = {
      std::ios_base::dec,
      std::ios_base::dec | std::ios_base::showbase,
      std::ios_base::oct | std::ios_base::left | std::ios_base::uppercase,
  };
  for (const std::ios_base::fmtflags flags : cases) {
    refusing_buf buf;
    std::ostream os(&buf);
    os.flags(flags);
    os.fill('*');
    os.exceptions(std::ios_base::badbit);
    EXPECT_THROW(os << libutils::_puthex<unsigned char>{0xab}, std::ios_base::failure);
    EXPECT_EQ(os.flags(), flags);
    EXPECT_EQ(os.fill(), '*');
    EXPECT_EQ(os.width(), 0);
  }
}
